#include "platform/db/Backup.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/FileRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include <filesystem>
#include <sqlite3.h>

namespace orl {

namespace {

// The path as the file system resolves it, also for a file that does not
// exist yet (its folder is resolved instead).
QString resolved(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return QDir(dir.isEmpty() ? fi.absolutePath() : dir).filePath(fi.fileName());
}

QString sqliteText(sqlite3* db, int rc)
{
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// ".<target name>.<32 hex digits>.part": the copy a backup builds.
QString partFileFor(const QFileInfo& target)
{
    return QDir(target.absolutePath())
        .filePath(QStringLiteral(".%1.%2.part").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
}

bool isPartFileName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^\\..+\\.[0-9a-f]{32}\\.part$"));
    return re.match(name).hasMatch();
}

// The copied pages carry the live file's WAL mark; a backup is one file on
// its own, in rollback-journal mode. Empty text on success.
QString toRollbackJournal(const QString& file)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) // still scratch: the rename into place flushes it
        rc = sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    const QString text = rc == SQLITE_OK ? QString() : sqliteText(db, rc);
    sqlite3_close(db);
    return text;
}

} // namespace

bool isDatabaseOrJournal(const QString& databaseFile, const QString& target)
{
    const QString db = resolved(databaseFile);
    const QString t = resolved(target);
    return t == db || databaseSideFiles(db).contains(t) || t == resolved(DatabaseLock::lockFileFor(db));
}

bool backupDatabase(sqlite3* source, const QString& sourceFile, const QString& target, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!source)
        return fail(QStringLiteral("数据库连接未打开"));
    const QString t = target.trimmed();
    if (t.isEmpty())
        return fail(QStringLiteral("备份路径，不能为空！"));
    if (isDatabaseOrJournal(sourceFile, t))
        return fail(QStringLiteral("不能备份到数据库文件本身或其日志文件：%1").arg(QDir::toNativeSeparators(t)));
    const QFileInfo ti(t);
    if (!QFileInfo(ti.absolutePath()).isDir())
        return fail(QStringLiteral("文件夹不存在：%1").arg(QDir::toNativeSeparators(ti.absolutePath())));
    if (ti.isDir())
        return fail(QStringLiteral("目标是一个文件夹：%1").arg(QDir::toNativeSeparators(t)));

    // Build the copy beside the target, then rename it into place.
    const QString part = partFileFor(ti);
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(part).constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = sqliteText(dest, rc);
        sqlite3_close(dest);
        removeDatabaseFile(part);
        return fail(text);
    }
    // The part file is scratch until it is renamed into place, and the
    // rename flushes it to disk first: no journal and no syncs while the
    // pages go in (each would wait for the disk; the backup is seconds
    // longer with them).
    sqlite3_exec(dest, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    QString text;
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
    if (!b) {
        text = sqliteText(dest, SQLITE_ERROR);
    } else {
        // All pages in one step, so the copy is one consistent snapshot. A
        // writer that is committing at this moment makes the step busy for a
        // short while; wait for it up to the program's statement timeout.
        int waited = 0;
        for (;;) {
            rc = sqlite3_backup_step(b, -1);
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < 35000) {
                QThread::msleep(20);
                waited += 20;
                continue;
            }
            if (rc != SQLITE_OK)
                break;
        }
        const int finish = sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            text = QString::fromUtf8(sqlite3_errstr(rc));
        else if (finish != SQLITE_OK)
            text = sqliteText(dest, finish);
    }
    sqlite3_close(dest);
    if (text.isEmpty())
        text = toRollbackJournal(part);
    if (!text.isEmpty()) {
        removeDatabaseFile(part);
        return fail(text);
    }
    QString renameError;
    if (!durableRename(part, t, &renameError)) {
        removeDatabaseFile(part);
        return fail(renameError);
    }
    return true;
}

void removeUnfinishedBackups(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isPartFileName(name))
            removeDatabaseFile(dir.filePath(name));
    }
}

bool backupDatabase(Database& source, const QString& target, QString* error)
{
    if (!source.isOpen()) {
        if (error)
            *error = QStringLiteral("数据库连接未打开");
        return false;
    }
    return backupDatabase(source.nativeHandle(), source.fileName(), target, error);
}

bool backupDatabaseFile(const QString& sourceFile, const QString& target, QString* error)
{
    if (!QFileInfo(sourceFile).isFile()) {
        if (error)
            *error = QStringLiteral("找不到数据库文件“%1”。").arg(QDir::toNativeSeparators(sourceFile));
        return false;
    }
    sqlite3* src = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(sourceFile).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = sqliteText(src, rc);
        sqlite3_close(src);
        return false;
    }
    sqlite3_busy_timeout(src, 5000);
    const bool ok = backupDatabase(src, QFileInfo(sourceFile).absoluteFilePath(), target, error);
    sqlite3_close(src);
    return ok;
}

} // namespace orl
