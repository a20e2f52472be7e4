#include "services/MainModule.h"

#include "platform/db/Database.h"
#include "platform/paths/AppFolder.h"
#include "platform/prompt/Prompt.h"

#include <QDir>

namespace orl {

MainState& mainState()
{
    static MainState s;
    return s;
}

bool isAdministrator(const QString& yongHuId)
{
    bool ok = false;
    const double v = yongHuId.trimmed().toDouble(&ok);
    return ok && v == 1.0;
}

bool currentIsAdministrator()
{
    return isAdministrator(mainState().strYongHuID);
}

bool conn_access()
{
    QString error;
    if (conn().open(appPath(QStringLiteral("db.mdb")), &error))
        return true;
    showError(QStringLiteral("MainModule"), QStringLiteral("conn_access"), error);
    return false;
}

int getNewID(Database& db)
{
    Transaction tx(db);
    const QVariant maxId = db.scalar(QStringLiteral("select Max(id) as maxFid from 自动编号"));
    const int n = maxId.isNull() ? 1 : maxId.toInt() + 1;
    if (db.exec(QStringLiteral("update 自动编号 set id = ?"), {n}) == 0)
        db.exec(QStringLiteral("insert into 自动编号 (id) values (?)"), {n});
    tx.commit();
    return n;
}

} // namespace orl
