/*
 * Reads and writes named settings kept as rows in two tables. The single-value readers share
 * firstValue and the writers share storeValue; a failing read is logged and becomes the empty
 * text, while a failing write throws. For several values at once, danJuCanShuRows loads the rows
 * in one query and getCanShu picks from them.
 */
#include "services/Settings.h"

#include "platform/db/Database.h"
#include "services/Log.h"

#include <QVariant>

namespace orl {

QString getCanShu(const QString& name, const QList<QSqlRecord>& rows)
{
    QString value;
    // The loop runs to the end, so of two rows with the same name holding 1 and 2, the 2 is
    // returned. A Null in either row throws, even when the other has a value.
    for (const QSqlRecord& row : rows) {
        if (row.value(QStringLiteral("参数名称")).toString() != name)
            continue;
        const QVariant v = row.value(QStringLiteral("参数值"));
        if (v.isNull())
            throw DbError(QStringLiteral("无效使用 Null"));
        value = v.toString();
    }
    return value;
}

QList<QSqlRecord> danJuCanShuRows(Database& db)
{
    return db.rows(QStringLiteral("select * from DT_单据参数"));
}

namespace {

// The fallback is used only when no row has the name. After a failed query the result is empty
// instead, so getGeShi does not give "#0.00" then.
QString firstValue(Database& db, const QString& statement, const QString& name, const QString& fallback)
{
    try {
        const QList<QSqlRecord> rows = db.rows(statement, {name});
        if (rows.isEmpty())
            return fallback;
        const QVariant v = rows.first().value(0);
        return valueText(v);
    } catch (const DbError& e) {
        // An unreadable setting reads as empty: every caller has a default
        // for it.
        write_log(QStringLiteral("Settings"), name, e.text());
        return QString();
    }
}

const QString kDanJuSql = QStringLiteral("select 参数值 from DT_单据参数 where 参数名称= ?");
const QString kDaYinSql = QStringLiteral("select 参数值 from DT_打印参数 where 参数名称= ?");

} // namespace

QString getGeShi(Database& db, const QString& name)
{
    return firstValue(db, kDanJuSql, name, QStringLiteral("#0.00"));
}

QString getDanJuCanShu(Database& db, const QString& name)
{
    return firstValue(db, kDanJuSql, name, QString());
}

QString getDaYinCanShu(Database& db, const QString& name)
{
    return firstValue(db, kDaYinSql, name, QString());
}

namespace {

// The tables' names are fixed here; only the values are bound.
void storeValue(Database& db, const QString& table, const QString& name, const QString& value)
{
    Transaction tx(db);
    // A count of 0 updated rows means the name is new, and only then is a row inserted. Duplicate
    // rows are all set to the same value, so first-row and last-row readers agree afterwards. The
    // two statements bind the same values in opposite order.
    if (db.exec(QStringLiteral("update %1 set 参数值 = ? where 参数名称 = ?").arg(table), {value, name}) == 0)
        db.exec(QStringLiteral("insert into %1 (参数名称, 参数值) values (?, ?)").arg(table), {name, value});
    tx.commit();
}

} // namespace

void setDanJuCanShu(Database& db, const QString& name, const QString& value)
{
    storeValue(db, QStringLiteral("DT_单据参数"), name, value);
}

void setDaYinCanShu(Database& db, const QString& name, const QString& value)
{
    storeValue(db, QStringLiteral("DT_打印参数"), name, value);
}

QString getGeShi(const QString& name) { return getGeShi(conn(), name); }
QString getDanJuCanShu(const QString& name) { return getDanJuCanShu(conn(), name); }
QString getDaYinCanShu(const QString& name) { return getDaYinCanShu(conn(), name); }

} // namespace orl
