/*
 * Reads and replaces an operator's denials in 权限表, where the presence of a row is what denies a
 * function. Operator ids arrive as text and are turned into numbers before they are bound.
 */
#include "admin/RightsStore.h"

#include "platform/db/Database.h"

namespace orl {

// The operator is filtered inside the subquery; a condition after the outer join would drop the
// functions without a denial row.
QString RightsStore::gridStatement()
{
    return QStringLiteral(
        "SELECT 权限表.YongHuID, 软件功能表.模块编号, 软件功能表.功能模块, 软件功能表.权限名称, 权限表.允许 AS 不允许"
        " FROM 软件功能表 LEFT JOIN"
        " (SELECT YongHuID, 模块编号, 允许 FROM 权限表 WHERE YongHuID = ?) AS 权限表"
        " ON 软件功能表.模块编号 = 权限表.模块编号"
        " ORDER BY 软件功能表.功能模块, 软件功能表.模块编号");
}

void RightsStore::save(const QString& yongHuId, const QList<qint64>& deniedNumbers)
{
    const qint64 id = yongHuId.trimmed().toLongLong();
    // Covers the delete and every insert, so a failing insert does not leave a partial set.
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM 权限表 WHERE YongHuID = ?"), {id});
    for (qint64 number : deniedNumbers)
        m_db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (?, ?, ?)"),
                  {id, number, QStringLiteral("1")});
    tx.commit();
}

QList<qint64> RightsStore::denied(const QString& yongHuId)
{
    QList<qint64> out;
    for (const QSqlRecord& r : m_db.rows(QStringLiteral("SELECT 模块编号 FROM 权限表 WHERE YongHuID = ? ORDER BY 模块编号"),
                                         {yongHuId.trimmed().toLongLong()}))
        out << r.value(0).toLongLong();
    return out;
}

} // namespace orl
