/*
 * Builds and runs the statements on DT_业务员; blanks are trimmed here, so callers may pass raw box
 * texts.
 */
#include "masterdata/YeWuYuanStore.h"

#include "platform/db/Database.h"

namespace orl {

using masterdata::trimBlanks;

BoundSql YeWuYuanStore::listQuery()
{
    return {QStringLiteral("SELECT 编号, 姓名, 电话 FROM DT_业务员"), {}};
}

qint64 YeWuYuanStore::add(const QString& name, const QString& phone)
{
    m_db.exec(QStringLiteral("INSERT INTO DT_业务员 (姓名, 电话) VALUES (?, ?)"),
              {trimBlanks(name), trimBlanks(phone)});
    // Has to follow the INSERT directly: another insert on this connection would change the id
    // returned.
    return m_db.lastInsertId();
}

void YeWuYuanStore::update(const QString& key, const QString& name, const QString& phone)
{
    bool ok = false;
    // ok tells a real 0 from unreadable text: " 12 " gives 12, while "12a" throws before the
    // UPDATE runs.
    const qint64 bianHao = trimBlanks(key).toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("编号无效：") + key);
    m_db.exec(QStringLiteral("UPDATE DT_业务员 SET 姓名 = ?, 电话 = ? WHERE 编号 = ?"),
              {trimBlanks(name), trimBlanks(phone), bianHao});
}

void YeWuYuanStore::remove(qint64 bianHao)
{
    m_db.exec(QStringLiteral("DELETE FROM DT_业务员 WHERE 编号 = ?"), {bianHao});
}

} // namespace orl
