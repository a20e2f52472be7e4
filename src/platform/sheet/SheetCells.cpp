/*
 * Keeps a sheet's filled cells in three parallel arrays: row, column with kind flags, and a 64-bit
 * payload that is either a number's bits or a handle to a text. The Builder appends cells, watches
 * the memory budget and notes whether they arrive in order; finish sorts them if needed and gives
 * out a read-only SheetCells. Lookups are binary searches, so they depend on that order. Texts lie
 * in the sheet's own TextPool or in a shared one given to the Builder.
 */
#include "platform/sheet/SheetCells.h"
#include "platform/sheet/SheetReader.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace orl {

namespace {

constexpr qsizetype kTextBlock = qsizetype(1) << 19;   // characters

quint64 bitsOf(double d)
{
    quint64 b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

double doubleOf(quint64 b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

} // namespace

// A text is stored as its length (two characters' room) and its characters,
// never across two blocks; a handle is block << 32 | offset.
quint64 TextPool::add(QStringView text)
{
    // A NUL is removed, as the input cleaning removes it from what is typed.
    if (text.contains(QChar(0))) {
        QString clean = text.toString();
        clean.remove(QChar(0));
        return add(clean);
    }
    const qsizetype need = text.size() + 2;
    // A text must lie in one piece, so the unused tail of the current block is given up when the
    // text does not fit. One longer than kTextBlock gets a block of its own size.
    if (m_blocks.empty() || m_size - m_used < need) {
        const qsizetype size = std::max(kTextBlock, need);
        m_blocks.push_back(std::make_unique<char16_t[]>(size_t(size)));
        m_size = size;
        m_used = 0;
        m_bytes += qint64(size) * 2;
    }
    char16_t* at = m_blocks.back().get() + m_used;
    const quint32 length = quint32(text.size());
    // The length is split over two 16-bit units: 70000 is stored as 4464 and 1, and view puts it
    // together as 4464 + 1 * 65536.
    at[0] = char16_t(length & 0xFFFF);
    at[1] = char16_t(length >> 16);
    if (!text.isEmpty())   // an empty view may point nowhere
        std::memcpy(at + 2, text.utf16(), size_t(text.size()) * 2);
    const quint64 handle = (quint64(m_blocks.size() - 1) << 32) | quint64(m_used);
    m_used += need;
    return handle;
}

// The result points into the pool without copying, so it must not outlive the pool. The handle is
// not checked and has to come from add of the same pool.
QStringView TextPool::view(quint64 handle) const
{
    const char16_t* at = m_blocks[size_t(handle >> 32)].get() + (handle & 0xFFFFFFFF);
    const qsizetype length = qsizetype(at[0]) | (qsizetype(at[1]) << 16);
    return QStringView(at + 2, length);
}

qint64 SheetCells::bytes() const
{
    // The shared pool is not counted, so it does not use up a sheet's budget.
    return m_rows.bytes() + m_columns.bytes() + m_payload.bytes() + m_texts.bytes();
}

QVariant SheetCells::cellValue(qsizetype i) const
{
    const quint16 c = m_columns[size_t(i)];
    const quint64 p = m_payload[size_t(i)];
    if (c & kOwnText)
        return m_texts.view(p).toString();
    if (c & kSharedText)
        return m_shared->view(p).toString();
    return doubleOf(p);
}

qsizetype SheetCells::lowerBound(int row, int column) const
{
    qsizetype lo = 0, hi = size();
    // Row above column in one number sorts by row first: row 4, column 2 gives 4 * 65536 + 2 =
    // 262146. The kind flags share the column's 16 bits and must be masked off on the stored side
    // before comparing.
    const quint64 key = (quint64(quint32(row)) << 16) | quint16(column);
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        const quint64 k = (quint64(m_rows[size_t(mid)]) << 16) | (m_columns[size_t(mid)] & kColumnMask);
        if (k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

qsizetype SheetCells::find(int row, int column) const
{
    // Also keeps out columns that the 16-bit cast in lowerBound would cut to another one, such as
    // 65538 to 2.
    if (row < 0 || column < 0 || row >= m_rowCount || column >= m_columnCount)
        return -1;
    const qsizetype i = lowerBound(row, column);
    // lowerBound gives the next cell, or size(), when the place is empty, so the hit has to be
    // confirmed.
    return i < size() && cellRow(i) == row && cellColumn(i) == column ? i : -1;
}

QVariant SheetCells::value(int row, int column) const
{
    const qsizetype i = find(row, column);
    return i < 0 ? QVariant() : cellValue(i);
}

QString SheetCells::text(int row, int column) const
{
    return sheetCellText(value(row, column));
}

SheetCells::Builder::Builder(qint64 budget, std::shared_ptr<const TextPool> shared)
    : m_cells(std::make_unique<SheetCells>()), m_budget(budget)
{
    m_cells->m_shared = std::move(shared);
}

SheetCells::Builder::~Builder() = default;

bool SheetCells::Builder::add(int row, int column, quint16 kind, quint64 payload)
{
    SheetCells& c = *m_cells;
    // Tested before the cell is appended, so the total may end slightly above the budget; the next
    // call then fails.
    if (c.bytes() > m_budget)
        return false;
    const size_t n = c.m_rows.size();
    if (n > 0 && m_ordered) {
        const quint32 lastRow = c.m_rows[n - 1];
        const quint16 lastColumn = c.m_columns[n - 1] & kColumnMask;
        // An equal place counts as out of order too, because putInOrder is also what removes
        // duplicates.
        if (quint32(row) < lastRow || (quint32(row) == lastRow && quint16(column) <= lastColumn))
            m_ordered = false;
    }
    c.m_rows.push_back(quint32(row));
    c.m_columns.push_back(quint16(column) | kind);
    c.m_payload.push_back(payload);
    c.m_rowCount = std::max(c.m_rowCount, row + 1);
    c.m_columnCount = std::max(c.m_columnCount, column + 1);
    return true;
}

bool SheetCells::Builder::addNumber(int row, int column, double value)
{
    return add(row, column, 0, bitsOf(value));
}

bool SheetCells::Builder::addText(int row, int column, QStringView text)
{
    // Cleaned before the test for emptiness, so a text made only of NULs leaves no cell at all.
    if (text.contains(QChar(0))) {
        QString clean = text.toString();
        clean.remove(QChar(0));
        return addText(row, column, clean);
    }
    // Skipping an empty text is a success; the place later reads as an invalid QVariant and does
    // not extend the row or column count.
    if (text.isEmpty())
        return true;
    if (m_cells->bytes() + text.size() * 2 > m_budget)
        return false;
    return add(row, column, kOwnText, m_cells->m_texts.add(text));
}

bool SheetCells::Builder::addShared(int row, int column, quint64 handle)
{
    if (m_cells->m_shared->view(handle).isEmpty())
        return true;
    return add(row, column, kSharedText, handle);
}

// Rare (a writer that does not keep the order): sort by place, the later
// of two cells at one place wins.
void SheetCells::Builder::putInOrder()
{
    SheetCells& c = *m_cells;
    const size_t n = c.m_rows.size();
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), 0u);
    auto key = [&c](quint32 i) { return (quint64(c.m_rows[i]) << 16) | (c.m_columns[i] & kColumnMask); };
    // Stability keeps cells of one place in the order they were added, so the loop below can skip
    // all but the last of a run. If 7 and then 9 were added at one place, 9 stays.
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return key(a) < key(b); });
    BlockArray<quint32> rows;
    BlockArray<quint16> columns;
    BlockArray<quint64> payload;
    for (size_t k = 0; k < n; ++k) {
        if (k + 1 < n && key(order[k]) == key(order[k + 1]))
            continue;
        rows.push_back(c.m_rows[order[k]]);
        columns.push_back(c.m_columns[order[k]]);
        payload.push_back(c.m_payload[order[k]]);
    }
    c.m_rows = std::move(rows);
    c.m_columns = std::move(columns);
    c.m_payload = std::move(payload);
}

std::shared_ptr<const SheetCells> SheetCells::Builder::finish()
{
    if (!m_ordered)
        putInOrder();
    std::shared_ptr<const SheetCells> out(std::move(m_cells));
    // The move leaves m_cells null, so an empty object takes its place.
    m_cells = std::make_unique<SheetCells>();
    return out;
}

qint64 sheetMemoryBudget(qint64 fileSize)
{
    constexpr qint64 kFloor = 160LL * 1024 * 1024;
    // A 10 MiB file gets the floor of 160 MiB, a 50 MiB file gets 300 MiB.
    return std::max(kFloor, fileSize * 6);
}

} // namespace orl
