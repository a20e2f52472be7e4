#include "admin/DatabaseRestore.h"

#include "platform/db/Backup.h"
#include "platform/db/Database.h"
#include "platform/db/FileRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <filesystem>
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

bool hasOwnLog(const QString& file)
{
    return QFileInfo(file + QStringLiteral("-wal")).size() > 0;
}

// A database without a log of its own is the file alone: the kernel's copy
// of it is the same database as a page-by-page one, several times faster.
// Flushed to disk; its checks follow before it takes db.mdb's place.
bool copyWhole(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        *error = QString::fromLocal8Bit(ec.message());
        return false;
    }
    return flushFile(to, error);
}

// A read-only handle that writes nothing beside the file. immutable needs
// no lock or -shm; a file with a log of its own is opened read-only so the
// log's pages count.
sqlite3* openReadOnly(const QString& file, QString* error)
{
    const bool hasLog = hasOwnLog(file);
    const QString uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded)
                        + (hasLog ? QStringLiteral("?mode=ro") : QStringLiteral("?immutable=1"));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The rows of a one-column query as texts; false on an error.
bool column(sqlite3* db, const char* sql, QStringList* out, QString* error)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        *out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

QString notOurs(const QString& file, const QString& why)
{
    return QStringLiteral("“%1”不是本软件的数据库备份（%2），没有恢复。").arg(QDir::toNativeSeparators(file), why);
}

bool checkIntegrity(sqlite3* db, const QString& file, QString* error)
{
    QString err;
    QStringList result;
    if (!column(db, "PRAGMA quick_check", &result, &err))
        return fail(error, notOurs(file, err));
    if (result != QStringList{QStringLiteral("ok")})
        return fail(error, notOurs(file, QStringLiteral("文件已损坏：") + result.join(QLatin1Char(';'))));
    return true;
}

// The tables that make it a database of this program.
bool checkIdentity(sqlite3* db, const QString& file, QString* error)
{
    QString err;
    QStringList tables;
    if (!column(db, "SELECT name FROM sqlite_master WHERE type = 'table'", &tables, &err))
        return fail(error, notOurs(file, err));
    for (const char* t : {"版本号", "用户表"}) {
        if (!tables.contains(QString::fromUtf8(t)))
            return fail(error, notOurs(file, QStringLiteral("缺少表 ") + QString::fromUtf8(t)));
    }
    QStringList versions;
    if (!column(db, "SELECT BanBenHao FROM 版本号", &versions, &err) || versions.isEmpty())
        return fail(error, notOurs(file, err.isEmpty() ? QStringLiteral("没有版本号") : err));
    QStringList operators;
    if (!column(db, "SELECT YongHuMing || MiMa FROM 用户表 WHERE YongHuID = 1", &operators, &err))
        return fail(error, notOurs(file, err));
    return true;
}

// A second name for the very file: costs nothing, and the log folded in
// when the connections close lands in it too.
bool link(const QString& file, const QString& kept)
{
    QFile::remove(kept);
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) == 0;
}

} // namespace

bool checkBackupFile(const QString& file, QString* error)
{
    if (!QFileInfo(file).isFile())
        return fail(error, QStringLiteral("找不到文件“%1”。").arg(QDir::toNativeSeparators(file)));
    QString err;
    sqlite3* db = openReadOnly(file, &err);
    if (!db)
        return fail(error, notOurs(file, err));
    const bool ok = checkIdentity(db, file, error) && checkIntegrity(db, file, error);
    sqlite3_close(db);
    return ok;
}

bool restoreDatabase(const QString& backupFile, const QString& dbFile, const std::function<bool()>& reconnect,
                     QString* error, bool* reconnected)
{
    if (reconnected)
        *reconnected = false;
    const QString copy = dbFile + QStringLiteral(".restore");
    const QString kept = dbFile + QStringLiteral(".before-restore");
    const auto reconnectOld = [&](const QString& why) {
        const bool ok = reconnect();
        if (reconnected)
            *reconnected = ok;
        return fail(error, why);
    };

    if (QFileInfo(backupFile).canonicalFilePath() == QFileInfo(dbFile).canonicalFilePath())
        return fail(error, QStringLiteral("不能用正在使用的数据库文件本身来恢复。"));
    if (!QFileInfo(backupFile).isFile())
        return fail(error, QStringLiteral("找不到文件“%1”。").arg(QDir::toNativeSeparators(backupFile)));

    // 1. Read-only: is it ours? Then its pages, copied into a file beside
    //    db.mdb, so that the last step is one rename in the same folder. Its
    //    integrity is checked on that very copy before anything is closed
    //    (replaceDatabaseFile), so the check runs once.
    {
        QString err;
        sqlite3* src = openReadOnly(backupFile, &err);
        if (!src)
            return fail(error, notOurs(backupFile, err));
        bool ok = checkIdentity(src, backupFile, error);
        if (ok) {
            ok = hasOwnLog(backupFile) ? backupDatabase(src, backupFile, copy, &err) : copyWhole(backupFile, copy, &err);
            if (!ok)
                fail(error, notOurs(backupFile, err));
        }
        sqlite3_close(src);
        if (!ok) {
            QFile::remove(copy);
            return false;
        }
    }

    // 2. The old file kept under a second name. Without hard links it is
    //    copied, which is allowed only once no connection or log is left.
    QString err;
    if (!link(dbFile, kept)) {
        if (!releaseDatabaseFile(dbFile, &err) || !QFile::copy(dbFile, kept)) {
            QFile::remove(copy);
            QFile::remove(kept);
            return reconnectOld(err.isEmpty() ? QStringLiteral("无法保留当前数据库的副本“%1”。")
                                                    .arg(QDir::toNativeSeparators(kept))
                                              : err);
        }
    }

    // 3. The copy takes the place of db.mdb: checked, connections closed,
    //    no -wal/-shm left, one rename.
    if (!replaceDatabaseFile(dbFile, copy, &err)) {
        QFile::remove(copy);
        QFile::remove(kept);
        if (err.startsWith(QStringLiteral("数据库检查未通过")))
            err = notOurs(backupFile, err);
        return Database::openOn(dbFile).isEmpty() ? reconnectOld(err) : fail(error, err);
    }

    // 4. Reconnect; when the restored file does not open, the old one goes back.
    if (reconnect()) {
        if (reconnected)
            *reconnected = true;
        QFile::remove(kept);
        return true;
    }
    QString back;
    if (!replaceDatabaseFile(dbFile, kept, &back))
        return fail(error, QStringLiteral("恢复的数据库无法打开，原数据库保存在“%1”：%2")
                               .arg(QDir::toNativeSeparators(kept), back));
    return reconnectOld(QStringLiteral("恢复的数据库无法打开，已还原为原来的数据。"));
}

} // namespace orl
