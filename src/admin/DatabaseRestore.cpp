#include "admin/DatabaseRestore.h"

#include "platform/db/Backup.h"
#include "platform/db/Database.h"
#include "platform/db/FileRules.h"
#include "platform/paths/PickedFile.h"
#include "services/Log.h"
#include "services/VersionInfo.h"
#include "updater/Migration.h"
#include "updater/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

namespace orl {

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString notOurs(const QString& file, const QString& why)
{
    return QStringLiteral("“%1”不是本软件的数据库备份（%2），没有恢复。").arg(QDir::toNativeSeparators(file), why);
}

QString incomplete(const QString& file)
{
    return QStringLiteral("备份文件“%1”不完整（可能是备份或复制时被中断），没有恢复。").arg(QDir::toNativeSeparators(file));
}

// The engine's words and the check's lines mean nothing to the user; they
// go to the log for whoever looks into it.
QString damaged(const QString& file, const QString& detail)
{
    write_log(QStringLiteral("HuiFuDB"), QStringLiteral("restore"),
              QStringLiteral("备份文件“%1”已损坏：%2").arg(QDir::toNativeSeparators(file), detail));
    return QStringLiteral("备份文件“%1”已损坏或不完整，没有恢复。").arg(QDir::toNativeSeparators(file));
}

// Why SQLite could not read the backup, in the user's words, judged by
// the engine's result code; its own text goes to the log.
QString unreadable(const QString& file, const QString& why, int code)
{
    const QString name = QDir::toNativeSeparators(file);
    const DatabaseFault fault = databaseFault(code);
    if (fault == DatabaseFault::Damaged)
        return damaged(file, why);
    write_log(QStringLiteral("HuiFuDB"), QStringLiteral("restore"),
              QStringLiteral("无法读取备份文件“%1”：%2").arg(name, why));
    switch (fault) {
    case DatabaseFault::NoPermission:
        return QStringLiteral("没有读取备份文件“%1”的权限，没有恢复。").arg(name);
    case DatabaseFault::Unreadable:
        return QStringLiteral("无法读取备份文件“%1”，没有恢复。").arg(name);
    default:
        // The engine read it, but its tables are not what this program keeps.
        return notOurs(file, QStringLiteral("其中的表与本软件的不同"));
    }
}

// After a failed copy or migration: whether the engine finds the copy (the
// backup's own pages) damaged. *detail says what it found, for the log.
bool copyIsDamaged(const QString& copy, QString* detail)
{
    Database db;
    int code = 0;
    if (!db.openReadOnly(copy, detail, &code))
        return databaseFault(code) == DatabaseFault::Damaged;
    try {
        *detail = quickCheckProblems(db);
        return !detail->isEmpty();
    } catch (const DbError& e) {
        *detail = e.text();
        return databaseFault(e.code()) == DatabaseFault::Damaged;
    }
}

// Read before SQLite sees the file: it takes the missing tail of a file cut
// short for zeros, and its checks may pass.
bool checkWhole(const QString& file, QString* error)
{
    QString detail;
    switch (databaseFileShape(file, &detail)) {
    case FileShape::Whole:
        return true;
    case FileShape::NotDatabase:
        return fail(error, notOurs(file, detail));
    case FileShape::Incomplete:
        write_log(QStringLiteral("HuiFuDB"), QStringLiteral("restore"),
                  QStringLiteral("备份文件“%1”不完整：%2").arg(QDir::toNativeSeparators(file), detail));
        return fail(error, incomplete(file));
    case FileShape::Damaged:
        return fail(error, damaged(file, detail));
    }
    return true;
}

QString copyFor(const QString& dbFile)
{
    return dbFile + QStringLiteral(".restore");
}

QString folderOf(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

bool checkIntegrity(Database& db, const QString& file, QString* error)
{
    try {
        const QString problems = quickCheckProblems(db);
        if (!problems.isEmpty())
            return fail(error, damaged(file, problems));
    } catch (const DbError& e) {
        return fail(error, unreadable(file, e.text(), e.code()));
    }
    return true;
}

// The tables of a database at the current version: those of a fresh one,
// made once in a temporary folder. Empty when that fails (logged).
const QStringList& currentTables()
{
    static const QStringList tables = [] {
        QStringList out;
        QTemporaryDir dir;
        QString error;
        const QString file = dir.filePath(QStringLiteral("schema.mdb"));
        if (dir.isValid() && schema::createFreshDatabase(file, &error)) {
            Database db(QStringLiteral("restore-schema"));
            try {
                if (db.openReadOnly(file, &error))
                    for (const QSqlRecord& r : db.rows(QStringLiteral(
                             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name")))
                        out << r.value(0).toString();
            } catch (const DbError& e) {
                error = e.text();
            }
        }
        if (out.isEmpty())
            write_log(QStringLiteral("HuiFuDB"), QStringLiteral("currentTables"),
                      QStringLiteral("无法列出当前版本的数据表：") + error);
        return out;
    }();
    return tables;
}

// A backup that records the current version holds every table of it: one
// that lacks a table is damaged or not ours, and no migration step would
// add it.
bool checkTablesOfCurrentVersion(Database& db, const QString& file, const QString& version, QString* error)
{
    if (compareVersions(version, knownDatabaseVersion()) != 0)
        return true;
    for (const QString& table : currentTables()) {
        if (!db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                       {table})
                 .isValid())
            return fail(error, QStringLiteral("备份文件“%1”的数据库版本是 %2，但缺少表 %3：文件已损坏，"
                                              "或者不是本软件的备份。没有恢复。")
                                   .arg(QDir::toNativeSeparators(file), version, table));
    }
    return true;
}

// The tables that make it a database of this program; the version it
// records goes to *version. A backup of the current version must hold
// every table of that version.
bool checkIdentity(Database& db, const QString& file, QString* error, QString* version = nullptr)
{
    try {
        for (const char* t : {"版本号", "用户表"}) {
            if (!db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                           {QString::fromUtf8(t)})
                     .isValid())
                return fail(error, notOurs(file, QStringLiteral("缺少表 ") + QString::fromUtf8(t)));
        }
        const QVariant v = db.scalar(QStringLiteral("SELECT BanBenHao FROM 版本号"));
        if (!v.isValid())
            return fail(error, notOurs(file, QStringLiteral("没有版本号")));
        db.run(QStringLiteral("SELECT YongHuMing || MiMa FROM 用户表 WHERE YongHuID = 1"));
        const QString recorded = valueText(v).trimmed();
        if (!checkTablesOfCurrentVersion(db, file, recorded, error))
            return false;
        if (version)
            *version = recorded;
    } catch (const DbError& e) {
        return fail(error, unreadable(file, e.text(), e.code()));
    }
    return true;
}

bool openBackup(Database& db, const QString& file, QString* error)
{
    if (!checkPickedFile(file, error) || !checkWhole(file, error))
        return false;
    QString err;
    int code = 0;
    if (!db.openReadOnly(file, &err, &code))
        return fail(error, unreadable(file, err, code));
    return true;
}

// Brings the copy of a backup to the current schema, all or nothing.
bool migrateCopy(const QString& copy, const QString& backupFile, const QString& version, QString* error)
{
    // The copy is scratch until it takes db.mdb's place, and that flushes
    // it: nothing here waits for the disk (the switch to WAL alone would
    // wait for the whole copy to be written).
    Database db;
    QString err;
    if (!setJournalModeUnflushed(copy, "WAL", &err) || !db.open(copy, &err)) {
        db.close();
        if (isDiskFull(err, folderOf(copy)))
            return fail(error, diskFullMessage(folderOf(copy)));
        QString found;
        return fail(error, copyIsDamaged(copy, &found) ? damaged(backupFile, err + QLatin1Char(';') + found)
                                                       : unreadable(backupFile, err, SQLITE_CANTOPEN));
    }
    schema::UpdateResult r;
    try {
        db.run(QStringLiteral("PRAGMA synchronous=OFF"));
        r = schema::updateDatabase(db);
    } catch (const DbError& e) {
        r.error = e.text();
    }
    db.close();
    if (r.ok)
        return true;
    if (isDiskFull(r.error, folderOf(copy)))
        return fail(error, diskFullMessage(folderOf(copy)));
    QString found;
    if (copyIsDamaged(copy, &found))
        return fail(error, damaged(backupFile, r.error + QLatin1Char(';') + found));
    return fail(error, QStringLiteral("备份文件“%1”的数据库版本是 %2，无法升级到 %3 版（%4），没有恢复。")
                           .arg(QDir::toNativeSeparators(backupFile),
                                databaseVersionName(version),
                                knownDatabaseVersion(), r.error));
}

// A second name for the very file: costs nothing, and the log folded in
// when the connections close lands in it too.
bool link(const QString& file, const QString& kept)
{
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) == 0;
}

} // namespace

bool checkBackupFile(const QString& file, QString* error, QString* version)
{
    Database db;
    return openBackup(db, file, error) && checkIdentity(db, file, error, version)
           && checkIntegrity(db, file, error);
}

QString keptFor(const QString& dbFile)
{
    return dbFile + QStringLiteral(".before-restore");
}

void removeRestoreLeftovers(const QString& dbFile)
{
    removeDatabaseFile(copyFor(dbFile));
    removeUnfinishedBackups(QFileInfo(dbFile).absolutePath());
}

bool restoreDatabase(const QString& backupFile, const QString& dbFile, const std::function<bool()>& reconnect,
                     QString* error, bool* reconnected)
{
    if (reconnected)
        *reconnected = false;
    const QString copy = copyFor(dbFile);
    const QString kept = keptFor(dbFile);
    const QString folder = folderOf(dbFile);
    const auto reconnectOld = [&](const QString& why) {
        const bool ok = reconnect();
        if (reconnected)
            *reconnected = ok;
        return fail(error, why);
    };

    if (QFileInfo(backupFile).canonicalFilePath() == QFileInfo(dbFile).canonicalFilePath())
        return fail(error, QStringLiteral("不能用正在使用的数据库文件本身来恢复。"));
    // A pipe or a device is refused by name before anything opens it.
    if (!checkPickedFile(backupFile, error) || !checkWhole(backupFile, error))
        return false;
    // Kept by a restore that could not put the old file back, or beside a
    // database that failed its check at start-up: it may be the only copy.
    if (QFileInfo::exists(kept) || QFileInfo(kept).isSymLink())
        return fail(error, QStringLiteral("上次恢复之前的数据库还保存在“%1”，可能是唯一的一份。"
                                          "请先把它移到别的文件夹，再恢复数据。")
                               .arg(QDir::toNativeSeparators(kept)));
    removeRestoreLeftovers(dbFile);
    // The copy takes about the backup's size beside db.mdb.
    if (isDiskFull(QString(), folder, QFileInfo(backupFile).size()))
        return fail(error, diskFullMessage(folder));

    // 1. Read-only: is it ours? Then it is copied into a file beside db.mdb
    //    (by the kernel, or page by page when it has a log of its own), so
    //    that the last step is one rename in the same folder. The
    //    copy is brought to the current schema before anything is closed;
    //    its integrity is checked on that very copy (replaceDatabaseFile).
    {
        Database src;
        QString version;
        bool ok = openBackup(src, backupFile, error) && checkIdentity(src, backupFile, error, &version);
        if (ok) {
            QString err;
            ok = copyDatabase(src.nativeHandle(), copy, &err);
            if (!ok)
                fail(error, isDiskFull(err, folder) ? diskFullMessage(folder)
                                                    : unreadable(backupFile, err, SQLITE_IOERR));
        }
        src.close();
        if (ok)
            ok = migrateCopy(copy, backupFile, version, error);
        if (!ok) {
            removeDatabaseFile(copy);
            return false;
        }
    }

    // 2. The old file kept under a second name. Without hard links it is
    //    copied, which is allowed only once no connection or log is left.
    QString err;
    if (!link(dbFile, kept)) {
        if (!releaseDatabaseFile(dbFile, &err) || !QFile::copy(dbFile, kept)) {
            removeDatabaseFile(copy);
            QFile::remove(kept);
            if (err.isEmpty())
                err = isDiskFull(QString(), folder, QFileInfo(dbFile).size())
                          ? diskFullMessage(folder)
                          : QStringLiteral("无法保留当前数据库的副本“%1”。").arg(QDir::toNativeSeparators(kept));
            return reconnectOld(err);
        }
    }

    // 3. The copy takes the place of db.mdb: checked, connections closed,
    //    no -wal/-shm left and the folder flushed, one rename.
    reportFileStep(QStringLiteral("copied"), copy);
    if (!replaceDatabaseFile(dbFile, copy, &err)) {
        removeDatabaseFile(copy);
        QFile::remove(kept);
        // The copy of a backup that passed its checks above fails its own:
        // the backup is damaged where only the whole-file check looks.
        if (err.startsWith(QStringLiteral("数据库检查未通过")))
            err = damaged(backupFile, err);
        return Database::openOn(dbFile).isEmpty() ? reconnectOld(err) : fail(error, err);
    }

    // 4. Reconnect; when the restored file does not open, the old one goes
    //    back. Once it stands, the old one goes, for good before success is
    //    said (a power cut would otherwise bring the name back).
    if (reconnect()) {
        if (reconnected)
            *reconnected = true;
        reportFileStep(QStringLiteral("reconnected"), dbFile);
        // The restore stands; a flush that failed may let the old copy's
        // name come back after a power cut, which the next start removes.
        QString flushError;
        if (QFile::remove(kept) && !flushFolder(folder, &flushError))
            write_log(QStringLiteral("HuiFuDB"), QStringLiteral("restore"), flushError);
        return true;
    }
    QString back;
    if (!replaceDatabaseFile(dbFile, kept, &back))
        return fail(error, QStringLiteral("恢复的数据库无法打开，原数据库保存在“%1”：%2")
                               .arg(QDir::toNativeSeparators(kept), back));
    return reconnectOld(QStringLiteral("恢复的数据库无法打开，已还原为原来的数据。"));
}

QString settleKeptDatabase(const QString& dbFile)
{
    const QString kept = keptFor(dbFile);
    if (!QFileInfo::exists(kept))
        return {};
    QString why;
    {
        Database db;
        if (db.openReadOnly(dbFile, &why)) {
            try {
                const QString problems = quickCheckProblems(db);
                const std::optional<QString> version = databaseVersion(db);
                if (!problems.isEmpty())
                    why = QStringLiteral("文件已损坏：") + problems;
                else if (!version || compareVersions(*version, knownDatabaseVersion()) < 0)
                    why = QStringLiteral("数据库版本 %1 不是 %2 版")
                              .arg(databaseVersionName(version.value_or(QString())), knownDatabaseVersion());
            } catch (const DbError& e) {
                why = e.text();
            }
        }
    }
    if (why.isEmpty()) {
        if (QFile::remove(kept)) {
            QString flushError;
            if (!flushFolder(folderOf(dbFile), &flushError))
                write_log(QStringLiteral("MainModule"), QStringLiteral("Main"), flushError);
            write_log(QStringLiteral("MainModule"), QStringLiteral("Main"),
                      QStringLiteral("数据库已通过检查，删除了恢复数据之前保留的“%1”")
                          .arg(QDir::toNativeSeparators(kept)));
        }
        return {};
    }
    return QStringLiteral("数据库文件“%1”未通过检查（%2）。\r\n恢复数据之前的数据库保存在“%3”，请不要删除它。")
        .arg(QDir::toNativeSeparators(dbFile), why, QDir::toNativeSeparators(kept));
}

} // namespace orl
