/*
 * Keeps table cells as small tagged records and turns them back into QVariants on request. A
 * writer picks the kind for a value and puts its payload in the cell, in the block's text buffer
 * or in its list of other values; a reader finds the block from the row, then the cell, and
 * follows its offset. A row has to be appended before it is written, and indexes are not checked
 * here, so callers must pass rows and columns that exist. Replaced texts and other values stay in
 * their block's storage.
 */
#include "platform/grid/GridRows.h"

#include <limits>

namespace orl {

QVariant GridRows::value(qsizetype row, int column) const
{
    const Block& b = blockOf(row);
    const Cell& c = b.cells[at(row, column)];
    switch (c.kind) {
    case Kind::Invalid: return QVariant();
    // The integer holds the type id setValue() saved, so the null comes back with its type.
    case Kind::Null: return QVariant(QMetaType(int(c.integer)));
    case Kind::Int: return QVariant(int(c.integer));
    case Kind::LongLong: return QVariant(qlonglong(c.integer));
    case Kind::Double: return QVariant(c.number);
    case Kind::Text: return QVariant(QString(b.texts.constData() + c.span.offset, qsizetype(c.span.length)));
    case Kind::NullText: return QVariant(QString());
    case Kind::Other: return b.others.at(c.span.offset);
    }
    return QVariant();
}

bool GridRows::isNull(qsizetype row, int column) const
{
    const Block& b = blockOf(row);
    const Cell& c = b.cells[at(row, column)];
    switch (c.kind) {
    case Kind::Invalid:
    case Kind::Null: return true;
    case Kind::Other: return b.others.at(c.span.offset).isNull();
    // NullText is not null here, just as in Qt 6 a QVariant holding a null QString is not.
    default: return false;
    }
}

bool GridRows::isNumber(qsizetype row, int column) const
{
    const Kind k = blockOf(row).cells[at(row, column)].kind;
    return k == Kind::Int || k == Kind::LongLong || k == Kind::Double;
}

qsizetype GridRows::appendRow()
{
    // Row 4096 finds m_rows divisible by 4096 and opens the second block; row 4097 joins it.
    if (m_rows % kBlockRows == 0) {
        Block b;
        // A list past its first block is a long one: the next block takes
        // its whole size at once rather than growing into it.
        if (!m_blocks.empty()) {
            b.cells.reserve(size_t(kBlockRows) * size_t(m_columns));
            b.texts.reserve(m_blocks.back().texts.size());
        }
        m_blocks.push_back(std::move(b));
    }
    m_blocks.back().cells.resize(m_blocks.back().cells.size() + size_t(m_columns));
    return m_rows++;
}

void GridRows::appendRow(const QVariantList& values)
{
    const qsizetype row = appendRow();
    const int n = qMin(int(values.size()), m_columns);
    for (int c = 0; c < n; ++c)
        setValue(row, c, values.at(c));
}

void GridRows::setValue(qsizetype row, int column, const QVariant& value)
{
    Cell& c = blockOf(row).cells[at(row, column)];
    if (!value.isValid()) {
        c.kind = Kind::Invalid;
    } else if (value.isNull()) {
        c.kind = Kind::Null;
        c.integer = value.typeId();
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
            c.kind = Kind::Int;
            c.integer = value.toInt();
            break;
        case QMetaType::LongLong:
            c.kind = Kind::LongLong;
            c.integer = value.toLongLong();
            break;
        case QMetaType::Double: setNumber(row, column, value.toDouble()); break;
        case QMetaType::QString: {
            // QVariant::isNull() lets a null QString through, so the string itself is asked and
            // its nullness kept apart from empty text.
            const QString* s = static_cast<const QString*>(value.constData());
            if (s->isNull())
                c.kind = Kind::NullText;
            else
                setText(row, column, *s);
            break;
        }
        default: setOther(row, column, value); break;
        }
    }
}

void GridRows::setText(qsizetype row, int column, QStringView text)
{
    Block& b = blockOf(row);
    const size_t i = at(row, column);
    // A text equal to the one above shares its place: a statistic repeats
    // a product's code, name and 规格 over its months.
    if (row % kBlockRows != 0) {
        // One row up is m_columns cells back: with 3 columns, row 5 column 1 is cell 16 and the
        // one above is cell 13. A block's first row has none, since offsets count within one
        // block.
        const Cell& above = b.cells[i - size_t(m_columns)];
        if (above.kind == Kind::Text && above.span.length == text.size()
            && QStringView(b.texts).sliced(above.span.offset, above.span.length) == text) {
            b.cells[i] = above;
            return;
        }
    }
    // Offsets and lengths are 32-bit; a text that would pass that limit is kept as a QVariant of
    // its own.
    if (b.texts.size() + text.size() > std::numeric_limits<quint32>::max()) {
        setOther(row, column, text.toString());
        return;
    }
    Cell& c = b.cells[i];
    c.kind = Kind::Text;
    // The offset is the buffer's length before the append, so the span must be set first.
    c.span = {quint32(b.texts.size()), quint32(text.size())};
    b.texts.append(text);
}

void GridRows::setNumber(qsizetype row, int column, double value)
{
    Cell& c = blockOf(row).cells[at(row, column)];
    c.kind = Kind::Double;
    c.number = value;
}

void GridRows::setOther(qsizetype row, int column, const QVariant& value)
{
    Block& b = blockOf(row);
    Cell& c = b.cells[at(row, column)];
    c.kind = Kind::Other;
    c.span = {quint32(b.others.size()), 0};
    b.others.append(value);
}

void GridRows::insertColumn(int position)
{
    position = qBound(0, position, m_columns);
    const size_t was = size_t(m_columns);
    for (size_t k = 0; k < m_blocks.size(); ++k) {
        Block& b = m_blocks[k];
        std::vector<Cell> cells;
        // The last block may be part full: of 5000 rows, block 0 holds 4096 and block 1 holds 904.
        const size_t rows = size_t(qMin<qsizetype>(kBlockRows, m_rows - qsizetype(k) * kBlockRows));
        cells.reserve(rows * (was + 1));
        for (size_t r = 0; r < rows; ++r) {
            // With 3 columns and position 1, a row becomes cell 0, an invalid cell, then cells 1
            // and 2. Copied cells keep their offsets, as the texts do not move.
            const auto first = b.cells.begin() + qsizetype(r * was);
            cells.insert(cells.end(), first, first + position);
            cells.push_back(Cell());
            cells.insert(cells.end(), first + position, first + qsizetype(was));
        }
        b.cells = std::move(cells);
    }
    ++m_columns;
}

void GridRows::clear()
{
    m_blocks = {};
    m_rows = 0;
}

} // namespace orl
