/*
 * Runs a fixed list of delete statements in one transaction, so either all of them take effect or
 * none, and reports a database error through the return value instead of an exception.
 */
#include "services/SysInit.h"

#include "platform/db/Database.h"

#include <QStringList>

namespace orl {

bool sys_init(Database& db, QString* error)
{
    // Built once, on the first call. Note lines are deleted before the headers they belong to.
    static const QStringList statements = {
        QStringLiteral("DELETE FROM DT_产品档案"),
        QStringLiteral("DELETE FROM DT_客户档案"),
        QStringLiteral("DELETE FROM DT_业务员"),
        QStringLiteral("DELETE FROM T_开单_明细"),
        QStringLiteral("DELETE FROM T_开单_明细_temp"),
        QStringLiteral("DELETE FROM T_开单_主信息"),
        QStringLiteral("DELETE FROM 权限表"),
        QStringLiteral("DELETE FROM 用户表 WHERE YongHuID<>1"),
    };
    try {
        Transaction tx(db);
        for (const QString& s : statements)
            db.exec(s);
        tx.commit();
        return true;
    } catch (const DbError& e) {
        // The transaction guard has rolled back by now.
        if (error)
            *error = e.text();
        return false;
    }
}

} // namespace orl
