#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <utility>
#include <vector>

namespace orl {

// The cells of a list, a table of QVariant values addressed by row and
// column. Rows are kept in blocks of kBlockRows: the cells of a block in one
// flat array (numbers as numbers) and its texts in one buffer the cells
// point into; value() builds the QVariant a caller asks for.
// Trade: the simple form is one QVariantList per row (a heap list per row, a
// QString per text cell). bench_memory: the five-year 按产品及月份 (1.06M
// groups) took 302 MB that way and the process kept 269 MB of it after the
// window closed (malloc could not give back a heap of small pieces); in
// blocks it takes 184 MB and keeps none. bench_notelist: freeing the note
// list's 194,000 rows took 78-89 ms, now 4 ms.
class GridRows {
public:
    static constexpr int kBlockRows = 4096;

    explicit GridRows(int columns = 0) : m_columns(columns) {}
    GridRows(const GridRows&) = default;
    GridRows& operator=(const GridRows&) = default;
    GridRows(GridRows&& other) noexcept { swap(other); }
    GridRows& operator=(GridRows&& other) noexcept
    {
        GridRows(std::move(other)).swap(*this);
        return *this;
    }
    void swap(GridRows& other) noexcept
    {
        std::swap(m_columns, other.m_columns);
        std::swap(m_rows, other.m_rows);
        m_blocks.swap(other.m_blocks);
    }

    int columnCount() const { return m_columns; }
    qsizetype rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }

    QVariant value(qsizetype row, int column) const;
    bool isNull(qsizetype row, int column) const;
    // Int, LongLong or Double (what isNumberValue takes), without building
    // a QVariant.
    bool isNumber(qsizetype row, int column) const;

    // Appends a row of invalid cells and answers its index.
    qsizetype appendRow();
    // Appends a row; missing cells are invalid, cells past columnCount() dropped.
    void appendRow(const QVariantList& values);
    void setValue(qsizetype row, int column, const QVariant& value);
    void setText(qsizetype row, int column, QStringView text);
    void setNumber(qsizetype row, int column, double value);

    // A column of invalid cells at position (0..columnCount()).
    void insertColumn(int position);
    // No rows; the columns stay.
    void clear();

private:
    enum class Kind : quint8 { Invalid, Null, Int, LongLong, Double, Text, NullText, Other };
    struct Span {
        quint32 offset;          // Text: in the block's texts; Other: in its others
        quint32 length;
    };
    struct Cell {
        union {
            qint64 integer;      // Int, LongLong; the type id of a Null
            double number;       // Double
            Span span;
        };
        Kind kind = Kind::Invalid;
    };
    struct Block {
        std::vector<Cell> cells;
        QString texts;
        QList<QVariant> others;  // values no cell kind holds (dates, blobs, ...)
    };
    Block& blockOf(qsizetype row) { return m_blocks[size_t(row / kBlockRows)]; }
    const Block& blockOf(qsizetype row) const { return m_blocks[size_t(row / kBlockRows)]; }
    size_t at(qsizetype row, int column) const { return size_t(row % kBlockRows) * size_t(m_columns) + size_t(column); }
    void setOther(qsizetype row, int column, const QVariant& value);

    int m_columns = 0;
    qsizetype m_rows = 0;
    std::vector<Block> m_blocks;
};

} // namespace orl
