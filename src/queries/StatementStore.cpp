/*
 * Reads the account statement from the note header joined with its lines and turns the rows into
 * display texts, a subtotal layout, an export sheet and merged cell blocks. The queries put the
 * caller's WHERE text between a fixed SELECT and an ORDER BY or LIMIT, passing its parameters
 * along unchanged. The layout functions work on the formatted texts alone and need no database.
 * They address cells by the Column positions, so the SELECT list, the captions and that enum must
 * keep one order.
 */
#include "queries/StatementStore.h"

#include "platform/text/NumberFormat.h"
#include "services/Log.h"
#include "services/PrintQueries.h"
#include "services/Settings.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orl {

namespace {

// An inner join: a note without lines contributes no row, no total and no customer. The WHERE text
// follows directly, so it must begin with a blank.
const QString kFrom = QStringLiteral(" FROM T_开单_主信息 INNER JOIN T_开单_明细 ON "
                                     "T_开单_主信息.送货单号=T_开单_明细.送货单号");

// A null shows as an empty cell; converting it straight to double would show it as zero.
QString numberText(const QVariant& v, const QString& format)
{
    return v.isNull() ? QString() : formatNumber(v.toDouble(), format);
}

// 数量 and 单价: never fewer decimals than the value holds.
QString heldText(const QVariant& v, const QString& format)
{
    return v.isNull() ? QString() : formatAtLeast(v.toDouble(), format);
}

// The value a formatted cell shows, as a number ("1,234.50" -> 1234.5).
double shownValue(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    return t.toDouble();
}

} // namespace

StatementFormats StatementFormats::read(Database& db)
{
    return {getGeShi(db, QStringLiteral("数量格式")), getGeShi(db, QStringLiteral("单价格式")),
            getGeShi(db, QStringLiteral("金额格式"))};
}

QStringList StatementStore::statementColumns()
{
    return {QStringLiteral("送货日期"), QStringLiteral("送货单号"), QStringLiteral("客户名称"),
            QStringLiteral("单据状态"), QStringLiteral("产品名称"), QStringLiteral("规格"),
            QStringLiteral("单位"),     QStringLiteral("数量"),     QStringLiteral("单价"),
            QStringLiteral("金额"),     QStringLiteral("备注")};
}

BoundSql StatementStore::statementQuery(const BoundSql& where)
{
    return {QStringLiteral("SELECT T_开单_主信息.送货日期, T_开单_主信息.送货单号, T_开单_主信息.客户名称, "
                           "T_开单_主信息.单据状态, T_开单_明细.产品名称, T_开单_明细.规格, T_开单_明细.单位, "
                           "T_开单_明细.数量, T_开单_明细.单价, T_开单_明细.金额, T_开单_明细.备注") +
                kFrom + where.sql +
                QStringLiteral(" ORDER BY T_开单_主信息.送货日期, T_开单_主信息.序号, T_开单_明细.序号"),
            where.params};
}

BoundSql StatementStore::totalsQuery(const BoundSql& where)
{
    return {QStringLiteral("SELECT sum(T_开单_明细.数量) AS 总数量, sum(T_开单_明细.金额) AS 总金额") + kFrom +
                where.sql,
            where.params};
}

BoundSql StatementStore::allFieldsQuery(const BoundSql& where)
{
    return {getEXCEL_SQL(true) + where.sql + QStringLiteral(" ORDER BY T_开单_主信息.序号, T_开单_明细.序号"),
            where.params};
}

StatementTable StatementStore::statement(const BoundSql& where, const StatementFormats& f, Totals* totals)
{
    StatementTable t;
    t.columns = t.fields = statementColumns();
    QSqlQuery q = run(m_db, statementQuery(where));
    double quantity = 0, amount = 0;
    while (q.next()) {
        quantity += q.value(ShuLiang).toDouble();
        amount += q.value(JinE).toDouble();
        StatementRow r;
        r.cells.reserve(ColumnCount);
        // Ten characters keep the day and drop a time: "2024-03-05 08:30:00" becomes "2024-03-05".
        // Lines of one day thus have equal texts, which mergeSpans needs to join them.
        r.cells << valueText(q.value(0)).left(10);
        for (int c = SongHuoDanHao; c <= DanWei; ++c)
            r.cells << valueText(q.value(c));
        // The last four cells are appended by hand because their formatting differs; they must
        // follow the enum order from ShuLiang to BeiZhu.
        r.cells << heldText(q.value(ShuLiang), f.quantity) << heldText(q.value(DanJia), f.price)
                << numberText(q.value(JinE), f.amount) << valueText(q.value(BeiZhu));
        t.rows << std::move(r);
    }
    if (totals)
        *totals = {formatAtLeast(quantity, f.quantity), formatNumber(amount, f.amount)};
    return t;
}

// An aggregate without GROUP BY yields one row even when no line matches. Its sums are then null,
// read as 0 and go through the formats; the plain "0" pair is returned only if no row arrives at
// all.
StatementStore::Totals StatementStore::totals(const BoundSql& where, const StatementFormats& f)
{
    QSqlQuery q = run(m_db, totalsQuery(where));
    if (!q.next())
        return {QStringLiteral("0"), QStringLiteral("0")};
    return {formatAtLeast(q.value(0).toDouble(), f.quantity), formatNumber(q.value(1).toDouble(), f.amount)};
}

StatementTable StatementStore::allFields(const BoundSql& where)
{
    StatementTable t;
    QSqlQuery q = run(m_db, allFieldsQuery(where));
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c)
        t.columns << rec.fieldName(c);
    // Copied before the captions are replaced below, so fields keeps the query's own names.
    t.fields = t.columns;
    while (q.next()) {
        StatementRow r;
        r.cells.reserve(rec.count());
        for (int c = 0; c < rec.count(); ++c)
            r.cells << valueText(q.value(c));
        t.rows << std::move(r);
    }
    for (QString& caption : t.columns)
        caption = showName(caption);
    return t;
}

std::optional<QString> StatementStore::soleCustomer(const BoundSql& where)
{
    // Two distinct values are enough to tell one customer from several, hence LIMIT 2. DISTINCT
    // treats null as a value too, so null beside one name counts as two.
    const QList<QSqlRecord> rows = m_db.rows(
        QStringLiteral("SELECT DISTINCT T_开单_主信息.客户名称") + kFrom + where.sql + QStringLiteral(" LIMIT 2"),
        where.params);
    if (rows.size() != 1)
        return std::nullopt;
    return rows.first().value(0).toString();
}

QString StatementStore::showName(const QString& field)
{
    // Caught here so that one failed caption lookup does not cost allFields the rows it has
    // already read.
    try {
        const QList<QSqlRecord> r =
            m_db.rows(QStringLiteral("SELECT 显示名 FROM DT_表字段 WHERE 字段名 = ? LIMIT 1"), {field});
        return r.isEmpty() ? field : valueText(r.first(), QStringLiteral("显示名"));
    } catch (const DbError& e) {
        // The column is headed by its field name.
        write_log(QStringLiteral("DuiZhangDan"), QStringLiteral("showName"), e.text());
        return field;
    }
}

// Only neighbouring rows are compared, so the input must be sorted by note; a note split into two
// runs gets two subtotals. Lines of notes A, A, B become A, A, subtotal, B, subtotal, with groups
// 1 to 2 and 4 to 4.
QList<StatementRow> subtotalLayout(const QList<StatementRow>& plain, const StatementFormats& f)
{
    QList<StatementRow> out;
    // At worst every line is a group of its own, giving two rows per line.
    out.reserve(plain.size() * 2);
    int first = 0; // index in out of the current group's first line
    double quantity = 0, amount = 0;
    const auto close = [&] {
        // Needs a line already in out, and must run before the subtotal is appended, while last()
        // is still the group's last line.
        out.last().bottomBorder = true;
        StatementRow s;
        s.subtotal = true;
        s.groupFirst = first + 1;
        s.groupLast = int(out.size());
        // Every column gets an empty cell first, so the two sums can be set by position.
        for (int c = 0; c < StatementStore::ColumnCount; ++c)
            s.cells << QString();
        s.cells[StatementStore::ShuLiang] = formatAtLeast(quantity, f.quantity);
        s.cells[StatementStore::JinE] = formatNumber(amount, f.amount);
        out << std::move(s);
    };
    for (int i = 0; i < plain.size(); ++i) {
        const StatementRow& r = plain.at(i);
        if (i > 0 && r.cells.value(StatementStore::SongHuoDanHao) !=
                         plain.at(i - 1).cells.value(StatementStore::SongHuoDanHao)) {
            close();
            // Taken after close(), so the new group starts behind the subtotal just added.
            first = int(out.size());
            quantity = amount = 0;
        }
        StatementRow line = r;
        line.subtotal = line.bottomBorder = false;
        quantity += shownValue(line.cells.value(StatementStore::ShuLiang));
        amount += shownValue(line.cells.value(StatementStore::JinE));
        out << std::move(line);
    }
    // The loop closes a group only when the next one begins, which leaves the final group to this
    // call. An empty statement has no line to close.
    if (!plain.isEmpty())
        close();
    return out;
}

// Number columns are recognised by caption, not position, so tables with other columns work as
// well. Without formats every column's format stays empty, but the numbers are still converted.
SheetTable statementSheet(const StatementTable& shown, const QString& quantityTotal, const QString& amountTotal,
                          const StatementFormats* formats)
{
    const QString quantity = QStringLiteral("数量"), price = QStringLiteral("单价"), amount = QStringLiteral("金额");
    const int n = int(shown.columns.size());
    SheetTable t;
    t.header = shown.columns;
    QList<bool> number(n, false);
    for (int c = 0; c < n; ++c) {
        const QString& caption = shown.columns.at(c);
        number[c] = caption == quantity || caption == price || caption == amount;
        QString format;
        // The cells hold the values shown (数量 and 单价 with every decimal
        // they hold); the sheet shows them as the statement does.
        if (formats && number[c])
            format = caption == quantity ? sheetFormatAtLeast(formats->quantity)
                     : caption == price  ? sheetFormatAtLeast(formats->price)
                                         : formats->amount;
        t.formats << format;
    }
    // "1,234.50" in a number column becomes the number 1234.5, and a blank cell becomes an empty
    // value. Text that does not parse as a number is kept as text.
    const auto cell = [&](int c, const QString& text) -> QVariant {
        const QString v = text.trimmed();
        if (v.isEmpty())
            return {};
        if (number[c]) {
            QString plain = v;
            plain.remove(QLatin1Char(','));
            bool ok = false;
            const double x = plain.toDouble(&ok);
            if (ok)
                return x;
        }
        return text;
    };
    t.rows.reserve(shown.rows.size() + 1);
    for (const StatementRow& r : shown.rows) {
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row << cell(c, r.cells.value(c));
        t.rows << std::move(row);
    }
    QVariantList totals(n);
    // Written before the totals, so if the first column is itself 数量 or 金额 its total replaces the
    // label.
    if (n > 0)
        totals[0] = QStringLiteral("合计：");
    for (int c = 0; c < n; ++c) {
        if (shown.columns.at(c) == quantity)
            totals[c] = cell(c, quantityTotal);
        else if (shown.columns.at(c) == amount)
            totals[c] = cell(c, amountTotal);
    }
    t.rows << totals;
    return t;
}

// Each column is walked twice: first every row gets a block number, then runs of one number become
// spans. With one date on three rows, notes 1, 1, 2 and one customer throughout, the date spans
// three rows, but the note and the customer span only the first two.
QList<CellSpan> mergeSpans(const QList<StatementRow>& rows)
{
    QList<CellSpan> spans;
    const int n = int(rows.size());
    // Block number of each row in the column to the left (restricted mode).
    QList<int> left(n, 0), current(n, 0);
    for (int col = 0; col < 4; ++col) {
        const bool restricted = col >= 2;
        int block = 0;
        for (int r = 0; r < n; ++r) {
            const QString t = rows.at(r).cells.value(col);
            // An empty cell starts a new block, and the filled cell after it differs from it, so
            // the blank cells of a subtotal row separate the groups around it.
            const bool joins = r > 0 && !t.isEmpty() && t == rows.at(r - 1).cells.value(col) &&
                               (!restricted || left.at(r) == left.at(r - 1));
            if (!joins)
                ++block;
            current[r] = block;
        }
        for (int r = 0; r < n;) {
            int end = r + 1;
            while (end < n && current.at(end) == current.at(r))
                ++end;
            if (end - r > 1)
                spans << CellSpan{r, col, end - r};
            r = end;
        }
        // Blocks of one row are numbered too, so the next column can see every boundary. Column 3
        // follows column 2, which already follows column 1.
        left = current;
    }
    return spans;
}

} // namespace orl
