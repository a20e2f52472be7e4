/*
 * Keeps the program-wide state and does the database work around startup: the lock on the file,
 * the version checks, the shared connection and the running number. One lock object serves the
 * whole process, and lockDatabase replaces it only after a new lock was gained. The version checks
 * look in opposite directions: a newer database only brings a warning, an older one makes
 * checkDatabaseNotOlder return false.
 */
#include "services/MainModule.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseLock.h"
#include "platform/paths/AppFolder.h"
#include "platform/prompt/Prompt.h"
#include "services/DanHaoRule.h"
#include "services/Log.h"
#include "services/VersionInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QFileInfo>
#include <memory>

namespace orl {

MainState& mainState()
{
    static MainState s;
    return s;
}

// Compared as a number, so " 1 " and "1.0" count as well; empty or non-numeric text does not.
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

namespace {
std::unique_ptr<DatabaseLock>& processLock()
{
    static std::unique_ptr<DatabaseLock> lock;
    return lock;
}
} // namespace

bool lockDatabase(const QString& file, int waitMs, const QString& heldText)
{
    // Made absolute so that a relative and a full spelling of the same file compare equal below.
    const QString path = QFileInfo(file.isEmpty() ? appPath(QStringLiteral("db.mdb")) : file).absoluteFilePath();
    auto& held = processLock();
    if (held && held->isLocked() && held->databaseFile() == path)
        return true;
    // The lock on another file is given up before the new attempt, so after a failure the process
    // holds none.
    releaseDatabaseLock();
    auto lock = std::make_unique<DatabaseLock>(path);
    QString error;
    QDeadlineTimer deadline(waitMs);
    DatabaseLock::Result result = lock->tryLock(&error);
    // Only a lock held by another is retried, about every 100 ms; other failures end at once, and
    // a waitMs of 0 means a single attempt. processEvents keeps the windows alive, so other
    // handlers of the program can run during the wait.
    while (result == DatabaseLock::HeldByOther && !deadline.hasExpired()) {
        QThread::msleep(100);
        QCoreApplication::processEvents();
        result = lock->tryLock(&error);
    }
    if (result != DatabaseLock::Locked) {
        // The caller's text replaces the lock's own message unless the holder is the updater; then
        // the lock's message is shown.
        if (result == DatabaseLock::HeldByOther && !heldText.isEmpty() && lock->holder() != DatabaseLock::updaterName())
            error = heldText;
        prompt().message(error, QStringLiteral("错误提示"), Prompt::Exclamation);
        return false;
    }
    held = std::move(lock);
    return true;
}

void releaseDatabaseLock()
{
    processLock().reset();
}

void warnIfDatabaseNewer(Database& db)
{
    const std::optional<QString> version = databaseVersion(db);
    const QString known = knownDatabaseVersion();
    if (version && compareVersions(*version, known) > 0)
        warn(QStringLiteral("数据库版本 %1 比本程序支持的版本 %2 新，部分功能可能无法正常使用。")
                 .arg(version->trimmed(), known));
}

QString olderDatabaseText(const QString& databaseVersion)
{
    const QString known = knownDatabaseVersion();
    return QStringLiteral("数据库的版本是 %1，本程序需要 %2 版的数据库。\r\n"
                          "请运行升级程序 update，它会把数据库升级到 %2 版。")
        .arg(databaseVersionName(databaseVersion), known);
}

bool checkDatabaseNotOlder(const QString& file)
{
    std::optional<QString> version;
    {
        Database probe;
        // A file that cannot be opened passes, as does one without a version: only a version known
        // to be older stops the caller.
        if (!probe.openReadOnly(file))
            return true;
        version = databaseVersion(probe);
    }
    if (!version || compareVersions(*version, knownDatabaseVersion()) >= 0)
        return true;
    // The probe's block has ended by now, so it does not live on while the message waits for the
    // user.
    warn(olderDatabaseText(*version));
    return false;
}

bool conn_access()
{
    QString error;
    if (conn().open(appPath(QStringLiteral("db.mdb")), &error)) {
        // Numbering needs its SQL function on the connection: without it no
        // note could be numbered, so the connection counts as failed.
        if (DanHaoRule::registerSqlFunction(conn(), &error))
            return true;
        conn().close();
        write_log(QStringLiteral("MainModule"), QStringLiteral("conn_access"), error);
    }
    showError(QStringLiteral("MainModule"), QStringLiteral("conn_access"), error);
    return false;
}

int getNewID(Database& db)
{
    Transaction tx(db);
    const QVariant maxId = db.scalar(QStringLiteral("select Max(id) as maxFid from 自动编号"));
    // Max over an empty table is null, which starts the numbering at 1; a stored 41 gives 42.
    const int n = maxId.isNull() ? 1 : maxId.toInt() + 1;
    // The update has no condition and sets every row; when it touches none, the first row is
    // inserted instead.
    if (db.exec(QStringLiteral("update 自动编号 set id = ?"), {n}) == 0)
        db.exec(QStringLiteral("insert into 自动编号 (id) values (?)"), {n});
    tx.commit();
    return n;
}

} // namespace orl
