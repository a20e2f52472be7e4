/*
 * Serves a table to Qt views, either from an open forward-only query or from rows handed over
 * whole. bind() runs a statement and reads a first block; fetchMore() and fetchAll() continue the
 * same query. Rows enter m_rows first and become visible once m_shown includes them. Column
 * settings are kept in m_specs by lower-case name, so they outlast a result, while m_columnSpecs
 * holds a pointer per column and must be relinked when columns or entries are added. Display text,
 * alignment, colours and fonts are worked out from these on each request.
 */
#include "platform/grid/ListGridModel.h"
#include "platform/text/VbNumber.h"
#include "platform/text/NumberFormat.h"

#include <QBrush>
#include <QFont>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace orl {

// Red is the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the lowest 24 are
// ignored.
QColor colorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace {

// Decides whether a cell counts as ticked. Numeric text goes by its value, so "0.0" is false;
// other text is true unless it is blank or "false" in any case.
bool truthy(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumberValue(v))
        return v.toDouble() != 0.0;
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        return d != 0.0;
    return t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// Plain text of a value; a double as stored (formatStored: no exponent, no
// binary noise such as 0.30000000000000004).
QString plainText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return formatStored(v.toDouble());
    return v.toString();
}

// A figure cell's value under its column's number format.
QString formattedFigure(const QVariant& v, const QString& format, bool atLeast)
{
    // Text is trimmed and read in the C locale, so " 12.50 " becomes 12.5 before the format is
    // applied.
    const double d = isNumberValue(v) ? v.toDouble() : v.toString().trimmed().toDouble();
    return atLeast ? formatAtLeast(d, format) : formatNumber(d, format);
}

} // namespace

ListGridModel::ListGridModel(QObject* parent) : QAbstractTableModel(parent) {}

ListGridModel::~ListGridModel()
{
    finishQuery();
}

// Clears m_more along with the query, because canFetchMore() relies on that flag alone. It may be
// called with no query open.
void ListGridModel::finishQuery()
{
    if (m_query) {
        m_query->finish();
        m_query.reset();
    }
    m_more = false;
}

bool ListGridModel::bind(Database& db, const QString& statement, const Params& params, QString* error)
{
    // The new query stays in a local until it has run, so a failed prepare or exec leaves the
    // present rows, the open query and the stored statement as they were.
    auto q = std::make_unique<QSqlQuery>(db.sql());
    q->setForwardOnly(true);
    bool ok = q->prepare(statement);
    if (ok) {
        for (const QVariant& p : params)
            q->addBindValue(p);
        ok = q->exec();
    }
    if (!ok) {
        if (error)
            *error = q->lastError().text();
        return false;
    }
    m_lastError.clear();

    beginResetModel();
    // Must come before the new query is stored and m_more is set, since it drops the one and
    // clears the other.
    finishQuery();
    m_db = &db;
    // rebind() passes these very members in by reference, so clearing them before the assignment
    // would lose the statement and its parameters.
    m_statement = statement;
    m_params = params;
    m_columns.clear();
    const QSqlRecord rec = q->record();
    // Each column remembers its field in the result, because insertColumn() can later move it to
    // another position.
    for (int i = 0; i < rec.count(); ++i)
        m_columns.append({rec.fieldName(i), i});
    linkSpecs();
    m_rows = GridRows(int(m_columns.size()));
    m_rowLooks.clear();
    m_query = std::move(q);
    m_more = true;
    // The first block is read inside the reset, so its rows need no insert signals and m_shown is
    // set directly.
    readRows(m_blockSize);
    m_shown = int(m_rows.rowCount());
    endResetModel();
    emit columnLookChanged();
    // An error while reading the first block also answers false, but by now the model holds the
    // new result with the rows read before the error.
    if (error && !m_lastError.isEmpty())
        *error = m_lastError;
    return m_lastError.isEmpty();
}

bool ListGridModel::rebind(QString* error)
{
    // setTable() and clear() forget the database and statement, so there is nothing to run again
    // after them. bind() kept just the database's address, so the object must still exist.
    if (!m_db || m_statement.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有可重新执行的查询");
        return false;
    }
    return bind(*m_db, m_statement, m_params, error);
}

void ListGridModel::setTable(const QStringList& columnNames, const QList<QVariantList>& rows)
{
    GridRows cells(int(columnNames.size()));
    for (const QVariantList& r : rows)
        cells.appendRow(r);
    setTable(columnNames, std::move(cells));
}

void ListGridModel::setTable(const QStringList& columnNames, GridRows&& rows)
{
    beginResetModel();
    finishQuery();
    m_db = nullptr;
    m_statement.clear();
    m_params.clear();
    m_lastError.clear();
    m_columns.clear();
    for (const QString& n : columnNames)
        m_columns.append({n, int(m_columns.size())});
    // Every cell has a column: unnamed columns for cells past the names,
    // empty cells under names past the cells.
    while (m_columns.size() < rows.columnCount())
        m_columns.append({QString(), int(m_columns.size())});
    linkSpecs();
    // With 5 names over rows of 3 cells, two columns of invalid cells are added at the end; with 3
    // names over 5 cells, the columns were extended above and this loop does not run.
    while (rows.columnCount() < m_columns.size())
        rows.insertColumn(rows.columnCount());
    // The move leaves the caller's object with no rows and no columns.
    m_rows = std::move(rows);
    m_shown = int(m_rows.rowCount());
    m_rowLooks.clear();
    endResetModel();
    emit columnLookChanged();
}

void ListGridModel::clear()
{
    beginResetModel();
    finishQuery();
    m_db = nullptr;
    m_statement.clear();
    m_params.clear();
    m_columns.clear();
    // m_specs itself is kept: captions, formats and widths apply again once a column of the same
    // name returns.
    linkSpecs();
    m_rows = GridRows();
    m_shown = 0;
    m_rowLooks.clear();
    endResetModel();
    emit columnLookChanged();
}

void ListGridModel::setBlockSize(int rows)
{
    // At least one row, since a block of none would let fetchMore() read nothing while
    // canFetchMore() kept answering true.
    m_blockSize = qMax(1, rows);
}

bool ListGridModel::isComplete() const
{
    return !m_more;
}

// Reads up to max rows of the open query behind the rows shown; stops the
// query at its end or on an error (kept in m_lastError).
void ListGridModel::readRows(int max)
{
    if (!m_query || !m_more)
        return;
    // Reaching max leaves the query open even if no row is left. With 200 rows in blocks of 100,
    // the third read is the one that finds the end, and it adds nothing.
    for (int n = 0; n < max; ++n) {
        if (!m_query->next()) {
            // next() answers false both at the end and on an error. The message has to be copied
            // before finishQuery() destroys the query that holds it.
            if (m_query->lastError().isValid())
                m_lastError = m_query->lastError().text();
            finishQuery();
            break;
        }
        const qsizetype row = m_rows.appendRow();
        for (int c = 0; c < m_columns.size(); ++c) {
            // Inserted columns have field -1 and nothing to read; their cells stay invalid, as
            // appendRow() made them.
            if (m_columns.at(c).field >= 0)
                m_rows.setValue(row, c, m_query->value(m_columns.at(c).field));
        }
    }
}

// The rows read behind the shown ones become rows of the model.
void ListGridModel::showReadRows()
{
    const int read = int(m_rows.rowCount());
    if (read == m_shown)
        return;
    // With 100 rows shown and 200 read, rows 100 to 199 are announced. m_shown rises between the
    // two calls because Qt expects rowCount() to change there and not before.
    beginInsertRows(QModelIndex(), m_shown, read - 1);
    m_shown = read;
    endInsertRows();
}

bool ListGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_more;
}

void ListGridModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_more)
        return;
    readRows(m_blockSize);
    showReadRows();
}

bool ListGridModel::fetchAll(QString* error)
{
    readRows(std::numeric_limits<int>::max());
    showReadRows();
    // An earlier read error counts as well. The query is closed by then and no more is read, but
    // m_lastError stands until a bind() that runs or a setTable(), so a partial result is not
    // reported as whole.
    if (m_lastError.isEmpty())
        return true;
    if (error)
        *error = m_lastError;
    return false;
}

int ListGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int ListGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString ListGridModel::columnName(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).name : QString();
}

int ListGridModel::columnOf(const QString& name) const
{
    // Where names repeat, the first column wins. The -1 for an unknown name can be passed on to
    // the cell readers, which turn it down in validCell().
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Null means the column has no settings or does not exist; callers then use the defaults.
const ListGridModel::ColumnSpec* ListGridModel::spec(int column) const
{
    return column >= 0 && column < m_columnSpecs.size() ? m_columnSpecs.at(column) : nullptr;
}

// Finds the settings for a name or creates them, even when no column has that name yet, so a
// window can set up its columns before it loads a result. Columns with equal names share one
// entry.
ListGridModel::ColumnSpec& ListGridModel::specFor(const QString& name)
{
    const QString key = name.toLower();
    auto it = m_specs.find(key);
    if (it != m_specs.end())
        return it.value();
    it = m_specs.insert(key, ColumnSpec{});
    // A column of this name had a null pointer until now and would not see the new entry without
    // relinking.
    linkSpecs();
    return it.value();
}

void ListGridModel::linkSpecs()
{
    m_columnSpecs.clear();
    for (const Column& c : std::as_const(m_columns)) {
        auto it = m_specs.constFind(c.name.toLower());
        m_columnSpecs.append(it == m_specs.constEnd() ? nullptr : &it.value());
    }
}

QString ListGridModel::headerText(int column) const
{
    const ColumnSpec* s = spec(column);
    // A null caption falls back to the column's name, while an empty one shows a blank header.
    if (s && !s->caption.isNull())
        return s->caption;
    return columnName(column);
}

QStringList ListGridModel::headerTexts() const
{
    QStringList out;
    for (int c = 0; c < m_columns.size(); ++c)
        out << headerText(c);
    return out;
}

void ListGridModel::setHeaderText(const QString& column, const QString& caption)
{
    // A null caption given here is stored as empty, so it blanks the header instead of bringing
    // the name back.
    specFor(column).caption = caption.isNull() ? QStringLiteral("") : caption;
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

void ListGridModel::setHeaderText(int column, const QString& caption)
{
    if (column >= 0 && column < m_columns.size())
        setHeaderText(m_columns.at(column).name, caption);
}

void ListGridModel::insertColumn(int position, const QString& name, const QString& caption)
{
    position = qBound(0, position, int(m_columns.size()));
    beginInsertColumns(QModelIndex(), position, position);
    // Field -1 marks a column that no query field fills. m_columns and m_rows must grow at the
    // same position, or the cells after it would show under the wrong names.
    m_columns.insert(position, {name, -1});
    m_rows.insertColumn(position);
    // specFor() relinks just when it adds an entry, so the pointers of the shifted columns are
    // renewed here whether or not a caption follows.
    linkSpecs();
    if (!caption.isNull())
        specFor(name).caption = caption;
    endInsertColumns();
    emit columnLookChanged();
}

void ListGridModel::refreshColumnLook()
{
    // An empty table has no last cell to name in the signal, so just the column look is announced.
    if (m_shown > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_shown - 1, int(m_columns.size()) - 1));
    emit columnLookChanged();
}

// The format affects more than the text: it also lets isNumeric() accept text that parses as a
// number, which changes alignment and the figures a view measures.
void ListGridModel::setColumnFormat(const QString& column, const QString& format, bool atLeast)
{
    ColumnSpec& s = specFor(column);
    s.format = format;
    s.atLeast = atLeast;
    refreshColumnLook();
}

void ListGridModel::setColumnFormat(int column, const QString& format)
{
    if (column >= 0 && column < m_columns.size())
        setColumnFormat(m_columns.at(column).name, format);
}

QString ListGridModel::columnFormat(int column) const
{
    const ColumnSpec* s = spec(column);
    return s ? s->format : QString();
}

bool ListGridModel::isColumnFormatAtLeast(int column) const
{
    const ColumnSpec* s = spec(column);
    return s && s->atLeast;
}

void ListGridModel::setFigureTextColumn(const QString& column, bool on)
{
    specFor(column).figureText = on;
    refreshColumnLook();
}

void ListGridModel::setCheckBoxColumn(const QString& column, bool on)
{
    specFor(column).checkBox = on;
    refreshColumnLook();
}

void ListGridModel::setCheckBoxColumn(int column, bool on)
{
    if (column >= 0 && column < m_columns.size())
        setCheckBoxColumn(m_columns.at(column).name, on);
}

bool ListGridModel::isCheckBoxColumn(int column) const
{
    const ColumnSpec* s = spec(column);
    return s && s->checkBox;
}

void ListGridModel::setColumnHidden(const QString& column, bool hidden)
{
    specFor(column).hidden = hidden;
    // Hiding changes no cell, so no dataChanged is sent and the rows need not be measured again.
    emit columnLookChanged();
}

void ListGridModel::setColumnHidden(int column, bool hidden)
{
    if (column >= 0 && column < m_columns.size())
        setColumnHidden(m_columns.at(column).name, hidden);
}

bool ListGridModel::isColumnHidden(int column) const
{
    const ColumnSpec* s = spec(column);
    return s && s->hidden;
}

QList<int> ListGridModel::visibleColumns() const
{
    QList<int> out;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!isColumnHidden(c))
            out << c;
    }
    return out;
}

void ListGridModel::setColumnWidthTwips(const QString& column, int twips)
{
    // Zero stands for no set width, and ListGrid then leaves the column's width alone unless a
    // figure needs more. Negative widths are stored as zero.
    specFor(column).widthTwips = qMax(0, twips);
    emit columnLookChanged();
}

void ListGridModel::setColumnWidthTwips(int column, int twips)
{
    if (column >= 0 && column < m_columns.size())
        setColumnWidthTwips(m_columns.at(column).name, twips);
}

int ListGridModel::columnWidthTwips(int column) const
{
    const ColumnSpec* s = spec(column);
    return s ? s->widthTwips : 0;
}

bool ListGridModel::validCell(int row, int column) const
{
    // Tests against m_shown, not the rows held, so rows read but not yet announced stay out of
    // reach. GridRows checks no index, so each access must pass this test first.
    return row >= 0 && row < m_shown && column >= 0 && column < m_columns.size();
}

QVariant ListGridModel::value(int row, int column) const
{
    return validCell(row, column) ? m_rows.value(row, column) : QVariant();
}

QVariant ListGridModel::value(int row, const QString& column) const
{
    return value(row, columnOf(column));
}

bool ListGridModel::isChecked(int row, int column) const
{
    return truthy(value(row, column));
}

bool ListGridModel::isNumeric(int row, int column) const
{
    return validCell(row, column) && isNumeric(row, column, spec(column));
}

// Expects a cell that validCell() has accepted. The cheap tests on the stored kind come first, so
// a QVariant is built just for cells that are neither numbers nor null.
bool ListGridModel::isNumeric(int row, int column, const ColumnSpec* s) const
{
    if (s && s->checkBox)
        return false;
    if (m_rows.isNumber(row, column))
        return true;
    if (m_rows.isNull(row, column))
        return false;
    const QVariant v = m_rows.value(row, column);
    if (isNumberValue(v))
        return true;
    // In such a column vbIsNumeric() alone decides about text, whether or not a format is set.
    if (s && s->figureText)
        return vbIsNumeric(v.toString());
    // Without a format, text stays text: a code such as "0123" is left as it is, but in a column
    // with a format it counts as the number 123.
    if (!s || s->format.isEmpty())
        return false;
    bool ok = false;
    v.toString().trimmed().toDouble(&ok);
    return ok;
}

QString ListGridModel::figureText(int row, int column) const
{
    if (!validCell(row, column))
        return QString();
    const ColumnSpec* s = spec(column);
    // The empty answer tells ListGrid to skip the cell when it measures figures; check-box columns
    // end here too.
    if (!isNumeric(row, column, s))
        return QString();
    const QVariant v = m_rows.value(row, column);
    return s && !s->format.isEmpty() ? formattedFigure(v, s->format, s->atLeast) : plainText(v);
}

QString ListGridModel::displayText(int row, int column) const
{
    return validCell(row, column) ? displayText(row, column, spec(column)) : QString();
}

QString ListGridModel::displayText(int row, int column, const ColumnSpec* s) const
{
    // A ticked cell reads "1" and an unticked one is empty, whatever the stored value looks like.
    if (s && s->checkBox)
        return isChecked(row, column) ? QStringLiteral("1") : QString();
    const QVariant v = m_rows.value(row, column);
    // Text that is no figure keeps its own form even in a column with a format.
    if (s && !s->format.isEmpty() && isNumeric(row, column, s))
        return formattedFigure(v, s->format, s->atLeast);
    return plainText(v);
}

QString ListGridModel::text(int row, int column) const
{
    return displayText(row, column);
}

QString ListGridModel::text(int row, const QString& column) const
{
    return displayText(row, columnOf(column));
}

void ListGridModel::setValue(int row, int column, const QVariant& value)
{
    if (!validCell(row, column))
        return;
    m_rows.setValue(row, column, value);
    // The whole row: its colour may follow this column.
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void ListGridModel::setText(int row, int column, const QString& text)
{
    setValue(row, column, text);
}

void ListGridModel::setChecked(int row, int column, bool checked)
{
    // Stores text whatever the cell held before: a number 1 ticked again becomes "1". truthy()
    // reads the null string as unticked.
    setValue(row, column, checked ? QStringLiteral("1") : QString());
}

void ListGridModel::setTextColorRule(const QString& column, const QHash<QString, QColor>& colors,
                                     const QColor& otherwise)
{
    // The column is kept by name, so the rule carries over to later results and has no effect
    // while no such column exists.
    m_ruleColumn = column;
    m_ruleColors = colors;
    m_ruleOtherwise = otherwise;
    refreshColumnLook();
}

void ListGridModel::clearTextColorRule()
{
    m_ruleColumn.clear();
    m_ruleColors.clear();
    m_ruleOtherwise = QColor();
    refreshColumnLook();
}

void ListGridModel::setRowLook(int row, const RowLook& look)
{
    if (row < 0 || row >= m_shown)
        return;
    // Replaces the row's whole earlier look. Looks go by row number, so bind(), setTable() and
    // clear() drop them with the rows they belong to.
    m_rowLooks.insert(row, look);
    emit dataChanged(index(row, 0), index(row, qMax(0, int(m_columns.size()) - 1)));
}

void ListGridModel::clearRowLooks()
{
    m_rowLooks.clear();
    refreshColumnLook();
}

QColor ListGridModel::rowTextColor(int row) const
{
    auto it = m_rowLooks.constFind(row);
    // A row's own colour wins over the rule; a look without one, such as bold alone, lets the rule
    // decide.
    if (it != m_rowLooks.constEnd() && it->text.isValid())
        return it->text;
    if (!m_ruleColumn.isEmpty()) {
        const int c = columnOf(m_ruleColumn);
        if (c >= 0) {
            // The rule compares the text as displayed, so its keys must be written in the column's
            // format, or as "1" for a ticked check box.
            const QString t = displayText(row, c);
            auto hit = m_ruleColors.constFind(t);
            return hit != m_ruleColors.constEnd() ? hit.value() : m_ruleOtherwise;
        }
    }
    return QColor();
}

void ListGridModel::setAlternatingColors(const QColor& odd, const QColor& even)
{
    m_oddBackground = odd;
    m_evenBackground = even;
    refreshColumnLook();
}

QColor ListGridModel::rowBackground(int row) const
{
    // If one colour alone is set, the other rows answer an invalid colour and data() gives them no
    // background.
    if (!m_oddBackground.isValid() && !m_evenBackground.isValid())
        return QColor();
    // Row 0 is the list's first row, an odd row as the user counts them.
    return row % 2 == 0 ? m_oddBackground : m_evenBackground;
}

QVariant ListGridModel::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid() || !validCell(idx.row(), idx.column()))
        return QVariant();
    const int row = idx.row();
    const int col = idx.column();
    switch (role) {
    case Qt::DisplayRole:
        // A check-box cell shows its tick alone; without this the "1" would be drawn beside it.
        return isCheckBoxColumn(col) ? QVariant() : QVariant(displayText(row, col));
    case Qt::EditRole:
        return m_rows.value(row, col);
    case Qt::CheckStateRole:
        if (isCheckBoxColumn(col))
            return isChecked(row, col) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::ForegroundRole: {
        const QColor c = rowTextColor(row);
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    case Qt::BackgroundRole: {
        const QColor c = rowBackground(row);
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    case Qt::FontRole: {
        auto it = m_rowLooks.constFind(row);
        // A look that sets neither bold nor a size gives no font, so the view uses its own.
        if (it == m_rowLooks.constEnd() || (!it->bold && it->pointSize <= 0))
            return QVariant();
        // Family and the rest are left unset, so that ListGrid can resolve them from its own font
        // when it measures the row.
        QFont f;
        f.setBold(it->bold);
        if (it->pointSize > 0)
            f.setPointSizeF(it->pointSize);
        return f;
    }
    case Qt::TextAlignmentRole:
        if (isNumeric(row, col))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool ListGridModel::setData(const QModelIndex& idx, const QVariant& v, int role)
{
    if (!idx.isValid() || !validCell(idx.row(), idx.column()))
        return false;
    if (role == Qt::CheckStateRole && isCheckBoxColumn(idx.column())) {
        // A partly checked state counts as unchecked.
        const bool checked = v.toInt() == Qt::Checked;
        setChecked(idx.row(), idx.column(), checked);
        // Sent after the value is stored, so a handler reads the new state. setChecked() called
        // from code does not send it, which keeps the user's clicks apart.
        emit checkToggled(idx.row(), idx.column(), checked);
        return true;
    }
    // flags() does not offer editing, so this serves code that calls setData() directly.
    if (role == Qt::EditRole) {
        setValue(idx.row(), idx.column(), v);
        return true;
    }
    return false;
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return headerText(section);
    // Row headers count from 1.
    return section + 1;
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex& idx) const
{
    if (!idx.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isCheckBoxColumn(idx.column()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace orl
