/*
 * Keeps all pick lists in one table, told apart by 类别, and builds and runs the statements on it.
 */
#include "masterdata/ZiLiaoStore.h"

#include "platform/db/Database.h"

namespace orl {

using masterdata::trimBlanks;

const QStringList& ZiLiaoStore::kinds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList k{QStringLiteral("送货车号"), QStringLiteral("付款方式"), QStringLiteral("计量单位"),
                               QStringLiteral("开票方式"), QStringLiteral("送货方式"), QStringLiteral("客户类别"),
                               QStringLiteral("地区资料"), QStringLiteral("颜色"),     QStringLiteral("产品类别")};
    return k;
}

BoundSql ZiLiaoStore::listQuery(const QString& kind)
{
    // The kind is trimmed here just as in add, so " 颜色 " finds the entries stored under "颜色".
    return {QStringLiteral("SELECT 序号, 名称, 类别 FROM DT_基础资料 WHERE 类别 = ?"), {trimBlanks(kind)}};
}

qint64 ZiLiaoStore::add(const QString& name, const QString& kind)
{
    m_db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES (?, ?)"),
              {trimBlanks(name), trimBlanks(kind)});
    return m_db.lastInsertId();
}

void ZiLiaoStore::rename(const QString& key, const QString& name)
{
    bool ok = false;
    // Without ok, unreadable text would count as 0 and the UPDATE would run with that key; instead
    // it throws first.
    const qint64 xuHao = trimBlanks(key).toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("编号无效：") + key);
    m_db.exec(QStringLiteral("UPDATE DT_基础资料 SET 名称 = ? WHERE 序号 = ?"), {trimBlanks(name), xuHao});
}

void ZiLiaoStore::remove(qint64 xuHao)
{
    m_db.exec(QStringLiteral("DELETE FROM DT_基础资料 WHERE 序号 = ?"), {xuHao});
}

} // namespace orl
