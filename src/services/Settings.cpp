#include "services/Settings.h"

#include "platform/db/Database.h"

#include <QVariant>

namespace orl {

QString getCanShu(const QString& name, const QList<QSqlRecord>& rows)
{
    QString value;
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

namespace {

QString firstValue(Database& db, const QString& statement, const QString& name, const QString& fallback)
{
    try {
        const QList<QSqlRecord> rows = db.rows(statement, {name});
        if (rows.isEmpty())
            return fallback;
        const QVariant v = rows.first().value(0);
        return valueText(v);
    } catch (const DbError&) {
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

QString getGeShi(const QString& name) { return getGeShi(conn(), name); }
QString getDanJuCanShu(const QString& name) { return getDanJuCanShu(conn(), name); }
QString getDaYinCanShu(const QString& name) { return getDaYinCanShu(conn(), name); }

} // namespace orl
