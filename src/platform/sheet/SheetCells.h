#pragma once
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

namespace orl {

// Trade: blocks instead of one growing QList per array (the simple form), for the peak memory
// of bench_import_memory; both forms built from one tree and run side by side: the 450 MB-of-XML
// sheet 74 MB with blocks, 73 MB with QList; the 1,000,000-row sheet 144 MB and 142 MB (34 MB
// without a file). The blocks save nothing measurable there.
// An array that grows by blocks: no copy of what it holds and no room
// reserved beyond one block.
template <typename T>
class BlockArray {
public:
    static constexpr int kShift = 16;
    static constexpr size_t kBlock = size_t(1) << kShift;
    size_t size() const { return m_size; }
    const T& operator[](size_t i) const { return m_blocks[i >> kShift][i & (kBlock - 1)]; }
    T& operator[](size_t i) { return m_blocks[i >> kShift][i & (kBlock - 1)]; }
    void push_back(const T& v)
    {
        if ((m_size & (kBlock - 1)) == 0 && (m_size >> kShift) == m_blocks.size())
            m_blocks.push_back(std::make_unique<T[]>(kBlock));
        (*this)[m_size++] = v;
    }
    qint64 bytes() const { return qint64(m_blocks.size() * kBlock * sizeof(T)); }
    void clear()
    {
        m_blocks.clear();
        m_size = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    size_t m_size = 0;
};

// Texts kept end to end in blocks: no allocation per text, and a handle of
// 8 bytes names one.
class TextPool {
public:
    quint64 add(QStringView text);
    QStringView view(quint64 handle) const;
    qint64 bytes() const { return m_bytes; }

private:
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    qsizetype m_used = 0;    // in the last block
    qsizetype m_size = 0;    // of the last block
    qint64 m_bytes = 0;
};

// The cells of one sheet that hold a value and nothing else: a sheet whose
// two cells lie a million rows apart takes the room of two cells. Rows and
// columns count from 0; cells are kept by row, columns ascending within it.
// A value is a double or a text.
class SheetCells {
public:
    // Last row and column with a value + 1.
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }
    qsizetype size() const { return qsizetype(m_rows.size()); }
    qint64 bytes() const;

    // The i-th cell (0 <= i < size()).
    int cellRow(qsizetype i) const { return int(m_rows[size_t(i)]); }
    int cellColumn(qsizetype i) const { return m_columns[size_t(i)] & kColumnMask; }
    QVariant cellValue(qsizetype i) const;

    // First cell at (row, column) or after it; size() when none.
    qsizetype lowerBound(int row, int column = 0) const;
    // The cell at (row, column); -1 when it holds no value.
    qsizetype find(int row, int column) const;
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;

    class Builder;

private:
    static constexpr quint16 kColumnMask = 0x3FFF;
    static constexpr quint16 kOwnText = 0x4000;
    static constexpr quint16 kSharedText = 0x8000;

    BlockArray<quint32> m_rows;
    BlockArray<quint16> m_columns;   // column | kind
    BlockArray<quint64> m_payload;   // the double's bits or a text handle
    TextPool m_texts;
    std::shared_ptr<const TextPool> m_shared;
    int m_rowCount = 0;
    int m_columnCount = 0;
};

// Collects the cells of a sheet as a reader meets them. A cell met again
// takes the later value; cells out of order are put in order at the end.
// Nothing more is taken once the cells would need more than `budget` bytes.
class SheetCells::Builder {
public:
    Builder(qint64 budget, std::shared_ptr<const TextPool> shared = {});
    ~Builder();

    // False when the budget is spent (the cell is not kept).
    bool addNumber(int row, int column, double value);
    bool addText(int row, int column, QStringView text);      // an empty text is no value
    bool addShared(int row, int column, quint64 handle);      // a text of the shared pool

    std::shared_ptr<const SheetCells> finish();

private:
    bool add(int row, int column, quint16 kind, quint64 payload);
    void putInOrder();

    std::unique_ptr<SheetCells> m_cells;
    qint64 m_budget;
    bool m_ordered = true;
};

// How many bytes the cells of a sheet from a file of fileSize bytes may
// take: a small file that expands enormously (a crafted one) is stopped
// early, a large file may use about what its data needs.
qint64 sheetMemoryBudget(qint64 fileSize);

} // namespace orl
