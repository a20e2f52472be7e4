#include "updater/Schema.h"

#include "platform/db/Database.h"

#include <QFile>

namespace orl::schema {

bool createFreshDatabase(const QString& path, QString* error)
{
    Database db;
    if (!db.create(path, error))
        return false;
    try {
        Transaction tx(db);
        db.exec(QStringLiteral("CREATE TABLE 自动编号 (id INTEGER)"));
        tx.commit();
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        db.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace orl::schema
