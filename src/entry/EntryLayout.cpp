/*
 * Works out how the entry window looks and what its drop-downs offer, from defaults in code and
 * rows in the database. For the grid, load starts from the default columns, fetches the overrides
 * in one query and lets apply merge each row by its column's rules. The header fields are read by
 * similar queries through fieldShowOf. Layout queries and customerCode log a database error and
 * fall back, while headerList and noteCustomer let it reach the caller.
 */
#include "entry/EntryLayout.h"

#include "entry/SongHuoDan2Controls.h"
#include "entry/LineCells.h"
#include "platform/db/BoundSql.h"
#include "platform/db/Database.h"
#include "platform/text/VbNumber.h"
#include "services/Log.h"
#include "services/TextServices.h"

#include <QSqlRecord>
#include <QVariant>
#include <cmath>

namespace orl {

namespace gridcolumns {

QString fieldName(int column)
{
    if (column == col::XuHao)
        return QStringLiteral("序号");
    return linecell::columnName(column);
}

// An index outside the table gives 0, which means hidden.
int defaultWidth(int column)
{
    static const int widths[col::Count] = {360, 1200, 2700, 1200, 1200, 1200, 1200, 1200, 2400, 0, 0,
                                           0,   0,    0,    0,    0,    0,    0,    0,    0,    0};
    return column >= 0 && column < col::Count ? widths[column] : 0;
}

namespace {

// Gives no width for Null, for text that is not a number and for sizes above 1e9, which keeps the
// rounded result within int. Otherwise 1200.6 becomes 1201 and -5 becomes 0.
std::optional<int> widthOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    const QString t = v.toString();
    if (!vbIsNumeric(t))
        return std::nullopt;
    const double d = vbVal(t).value_or(0.0);
    if (!std::isfinite(d) || std::fabs(d) > 1e9)
        return std::nullopt;
    return std::max(0, int(std::lround(d)));
}

} // namespace

GridColumn apply(int column, const GridColumn& current, const QSqlRecord& row)
{
    GridColumn c = current;
    if (column <= 0 || column >= col::Count || column == col::XuHao)
        return c;
    const QVariant name = row.value(QStringLiteral("显示名"));
    const QVariant show = row.value(QStringLiteral("显示"));
    const auto width = widthOf(row.value(QStringLiteral("列宽")));
    // Up to ChengBenJia a row counts only as a whole: without a usable width or without a name the
    // column stays unchanged.
    if (column <= col::ChengBenJia) {
        if (!width || name.isNull())
            return c;
        c.caption = name.toString();
        // A width of 0 restores the default up to BeiZhu, so column 2 gets 2700. ChengBenJia
        // matches neither branch and keeps its current width, which load has set to 0.
        if (*width != 0)
            c.width = *width;
        else if (column <= col::BeiZhu)
            c.width = defaultWidth(column);
        return c;
    }
    // The remaining columns need the exact text "1"; Null or anything else hides them through the
    // width 0 below.
    if (!show.isNull() && show.toString() == QLatin1String("1")) {
        if (name.isNull())
            return c;
        c.caption = name.toString();
        if (width)
            c.width = *width;
    } else {
        c.width = 0;
    }
    return c;
}

QList<GridColumn> load(Database& db)
{
    QList<GridColumn> cols;
    for (int c = 0; c < col::Count; ++c)
        cols.append({fieldName(c), defaultWidth(c)});
    // Column 0 has no heading and takes no part in the query, which starts at column 1.
    cols[0].caption.clear();
    // One statement for all columns (a window is set up on every new note):
    // the first row of each field name counts.
    Params names;
    // The captions still equal the field names here, because no override has been applied yet.
    for (int c = 1; c < col::Count; ++c)
        names << cols[c].caption;
    QList<QSqlRecord> rows;
    try {
        rows = db.rows(QStringLiteral("select 字段名,显示名,显示,列宽 from DT_表字段 where 字段名 in (%1) order by 序号")
                           .arg(placeholders(names.size())),
                       names);
    } catch (const DbError& e) {
        // The grid still opens, with the default columns.
        write_log(QStringLiteral("SongHuoDan2"), QStringLiteral("init_grid"), e.text());
        return cols;
    }
    // Marks the columns that already had their row. As the query sorts by 序号, the lowest one wins
    // and later rows of the same field are skipped.
    QList<bool> done(col::Count, false);
    for (const QSqlRecord& r : rows) {
        const QString field = r.value(0).toString();
        for (int c = 1; c < col::Count; ++c)
            if (!done[c] && fieldName(c) == field) {
                done[c] = true;
                cols[c] = apply(c, cols[c], r);
            }
    }
    return cols;
}

} // namespace gridcolumns

namespace {

FieldShow fieldShowOf(const QSqlRecord& r)
{
    FieldShow f;
    const QString show = r.value(QStringLiteral("显示")).toString();
    // Compared as a number, unlike the text comparison in apply, so 1.0 also shows the field.
    f.show = vbIsNumeric(show) && vbVal(show).value_or(0.0) == 1.0;
    f.caption = r.value(QStringLiteral("显示名")).toString();
    return f;
}

} // namespace

QHash<QString, FieldShow> readFieldShows(Database& db, const QString& table, const QStringList& fields)
{
    QHash<QString, FieldShow> out;
    // An empty list would leave the IN clause without a placeholder.
    if (fields.isEmpty())
        return out;
    // The table name goes first, since its placeholder stands before those of the field names.
    Params params{table};
    for (const QString& f : fields)
        params << f;
    try {
        const QList<QSqlRecord> rows =
            db.rows(QStringLiteral("select 字段名,显示名,显示 from DT_表字段 where 表名 = ? and 字段名 in (%1) order by 序号")
                        .arg(placeholders(fields.size())),
                    params);
        for (const QSqlRecord& r : rows) {
            const QString field = r.value(0).toString();
            // Rows come in 序号 order, so the first one of a field is kept, as in readFieldShow.
            if (!out.contains(field))
                out.insert(field, fieldShowOf(r));
        }
    } catch (const DbError& e) {
        // The fields keep their default captions and visibility.
        write_log(QStringLiteral("SongHuoDan2"), QStringLiteral("readFieldShows"), e.text());
    }
    return out;
}

// A failed query is logged and gives the same nullopt as a missing row, so the field stays as it
// is.
std::optional<FieldShow> readFieldShow(Database& db, const QString& table, const QString& field)
{
    try {
        const QList<QSqlRecord> rows = db.rows(
            QStringLiteral("select 显示名,显示,列宽 from DT_表字段 where 字段名 = ? and 表名 = ? order by 序号 limit 1"),
            {field, table});
        if (rows.isEmpty())
            return std::nullopt;
        return fieldShowOf(rows.first());
    } catch (const DbError& e) {
        write_log(QStringLiteral("SongHuoDan2"), QStringLiteral("set_field_show"), e.text());
        return std::nullopt;
    }
}

QStringList headerList(Database& db, int comboIndex)
{
    QString sql;
    Params params;
    // Salesman brings its own statement. The other three only supply a category and leave sql
    // empty, which selects the shared query on DT_基础资料 below.
    switch (comboIndex) {
    case notelist::Vehicle: params << QStringLiteral("送货车号"); break;
    case notelist::Salesman: sql = QStringLiteral("select 姓名 from DT_业务员 order by 编号"); break;
    case notelist::Payment: params << QStringLiteral("付款方式"); break;
    case notelist::DeliveryMethod: params << QStringLiteral("送货方式"); break;
    default: return {};
    }
    if (sql.isEmpty())
        sql = QStringLiteral("select 名称 from DT_基础资料 where 类别 = ? order by 序号");
    QStringList out;
    for (const QSqlRecord& r : db.rows(sql, params))
        out << r.value(0).toString().trimmed();
    return out;
}

// Returns an empty text both for an unknown customer and after a logged failure.
QString customerCode(Database& db, const QString& customerId)
{
    try {
        const QVariant v = db.scalar(QStringLiteral("SELECT 客户编码 FROM DT_客户档案 WHERE 编号 = ?"), {customerId});
        return valueText(v);
    } catch (const DbError& e) {
        write_log(QStringLiteral("SongHuoDan2"), QStringLiteral("customerCode"), e.text());
        return QString();
    }
}

CustomerByName noteCustomer(Database& db, const QString& customerId, const QString& name)
{
    const QString id = customerId.trimmed();
    if (!id.isEmpty()) {
        const QList<QSqlRecord> byId =
            db.rows(QStringLiteral("SELECT 客户编码 FROM DT_客户档案 WHERE 编号 = ?"), {id});
        // A hit by number settles the matter, and the name is not looked at even if several
        // customers share it.
        if (!byId.isEmpty())
            return CustomerByName{1, valueText(byId.first().value(0))};
    }
    // Two rows are enough to tell a unique name from an ambiguous one; with three customers of
    // that name matches is 2 and the code stays empty.
    const QList<QSqlRecord> rows = db.rows(
        QStringLiteral("SELECT 客户编码 FROM DT_客户档案 WHERE 客户名称 = ? LIMIT 2"), {clean_input(name)});
    CustomerByName c;
    c.matches = int(rows.size());
    if (c.matches == 1)
        c.code = valueText(rows.first().value(0));
    return c;
}

} // namespace orl
