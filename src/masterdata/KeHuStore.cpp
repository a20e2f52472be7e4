/*
 * Translates between KeHuRecord and the rows of DT_客户档案. Reading goes from a query builder through
 * the database to fromRecord, with one shared column list and one shared search condition behind
 * the queries. Writing goes through writtenValues, which fixes the order of the bound values for
 * both insert and update. The drop-down entries of the customer dialog are read here too, from
 * their own tables.
 */
#include "masterdata/KeHuStore.h"

#include "masterdata/MasterCommon.h"
#include "services/SearchText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orl {

namespace {

// fromRecord picks its values by these names, so a column it reads must stay in this list; the
// order matters only to those who show the columns by position.
const char* const kListColumns[] = {"编号", "客户编码", "客户名称", "地址", "联系人", "联系电话",
                                    "送货车号", "业务员", "付款方式", "传真", "email", "手机",
                                    "备注", "拼音码", "简称", "客户类型"};

// Found by the initials or a part of the name; rows with neither value are
// left out, also by the empty search.
BoundSql whereClause(const QString& searchText)
{
    // listQuery and countQuery both take their condition from here, which keeps the count equal to
    // the number of rows listed.
    const BoundSql found = searchCondition({QStringLiteral("拼音码"), QStringLiteral("客户名称")}, searchText);
    return {QStringLiteral(" WHERE ") + found.sql, found.params};
}

QString fieldText(const QSqlRecord& r, const char* name)
{
    return valueText(r, QString::fromUtf8(name));
}

KeHuRecord fromRecord(const QSqlRecord& r)
{
    KeHuRecord c;
    c.id = r.value(QStringLiteral("编号")).toLongLong();
    c.code = fieldText(r, "客户编码");
    c.name = fieldText(r, "客户名称");
    c.address = fieldText(r, "地址");
    c.contact = fieldText(r, "联系人");
    c.phone = fieldText(r, "联系电话");
    c.vehicle = fieldText(r, "送货车号");
    c.salesperson = fieldText(r, "业务员");
    c.payment = fieldText(r, "付款方式");
    c.fax = fieldText(r, "传真");
    c.email = fieldText(r, "email");
    c.mobile = fieldText(r, "手机");
    c.remark = fieldText(r, "备注");
    c.initials = fieldText(r, "拼音码");
    c.shortName = fieldText(r, "简称");
    c.kind = fieldText(r, "客户类型");
    return c;
}

// The fourteen written values in the column order of the insert.
Params writtenValues(const KeHuRecord& c)
{
    // Values are matched to the placeholders by position alone. They are all text, so a swap here
    // would raise no error and would silently store, say, a phone number as the contact; change
    // this order only together with both statements below.
    return {c.name, c.shortName, c.address, c.contact, c.phone, c.vehicle, c.salesperson,
            c.payment, c.fax, c.email, c.mobile, c.remark, c.initials, c.code};
}

} // namespace

QStringList KeHuStore::listColumns()
{
    QStringList out;
    for (const char* c : kListColumns)
        out << QString::fromUtf8(c);
    return out;
}

BoundSql KeHuStore::listQuery(const QString& searchText)
{
    const BoundSql where = whereClause(searchText);
    return {QStringLiteral("SELECT ") + listColumns().join(QLatin1Char(',')) + QStringLiteral(" FROM DT_客户档案") +
                where.sql + QStringLiteral(" ORDER BY 编号"),
            where.params};
}

BoundSql KeHuStore::countQuery(const QString& searchText)
{
    const BoundSql where = whereClause(searchText);
    return {QStringLiteral("SELECT COUNT(*) FROM DT_客户档案") + where.sql, where.params};
}

QList<KeHuRecord> KeHuStore::search(const QString& searchText)
{
    const BoundSql q = listQuery(searchText);
    QList<KeHuRecord> out;
    for (const QSqlRecord& r : m_db.rows(q.sql, q.params))
        out.append(fromRecord(r));
    return out;
}

int KeHuStore::count(const QString& searchText)
{
    const BoundSql q = countQuery(searchText);
    return m_db.scalar(q.sql, q.params).toInt();
}

std::optional<KeHuRecord> KeHuStore::find(qint64 id)
{
    const QList<QSqlRecord> rows =
        m_db.rows(QStringLiteral("SELECT ") + listColumns().join(QLatin1Char(',')) +
                      QStringLiteral(" FROM DT_客户档案 WHERE 编号 = ?"),
                  {id});
    // An unknown id is an ordinary result and gives nullopt, unlike a failed query, which throws.
    if (rows.isEmpty())
        return std::nullopt;
    return fromRecord(rows.first());
}

qint64 KeHuStore::insert(const KeHuRecord& c)
{
    m_db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 简称, 地址, 联系人, 联系电话, 送货车号, 业务员, "
                             "付款方式, 传真, email, 手机, 备注, 拼音码, 客户编码) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              writtenValues(c));
    // Has to follow the insert directly on the same connection, since another insert in between
    // would change the answer.
    return m_db.lastInsertId();
}

int KeHuStore::update(const KeHuRecord& c)
{
    Params p = writtenValues(c);
    // The id becomes the fifteenth value and meets the last placeholder, the one in the WHERE
    // clause. A new column must be added to writtenValues, ahead of it.
    p << c.id;
    return m_db.exec(QStringLiteral("UPDATE DT_客户档案 SET 客户名称 = ?, 简称 = ?, 地址 = ?, 联系人 = ?, "
                                    "联系电话 = ?, 送货车号 = ?, 业务员 = ?, 付款方式 = ?, 传真 = ?, email = ?, "
                                    "手机 = ?, 备注 = ?, 拼音码 = ?, 客户编码 = ? WHERE 编号 = ?"),
                     p);
}

int KeHuStore::remove(qint64 id)
{
    return m_db.exec(QStringLiteral("DELETE FROM DT_客户档案 WHERE 编号 = ?"), {id});
}

QStringList KeHuStore::vehicles()
{
    return masterdata::pickListNames(m_db, QStringLiteral("送货车号"));
}

QStringList KeHuStore::salespeople()
{
    QStringList out;
    // No order is requested, so the names come as the database delivers them. Duplicates stay, and
    // a name of blanks only becomes an empty entry.
    for (const QSqlRecord& r : m_db.rows(QStringLiteral("SELECT 姓名 FROM DT_业务员")))
        out << trimBlanks(valueText(r.value(0)));
    return out;
}

QStringList KeHuStore::paymentMethods()
{
    return masterdata::pickListNames(m_db, QStringLiteral("付款方式"));
}

} // namespace orl
