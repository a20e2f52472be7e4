// The maintenance windows at a business's scale, on the five-year database:
// a backup while the program runs, a restore of that backup and a
// compaction, each beside the same work done by the barest means, and the
// backup and restore beside a plain file copy of the same file:
//   backup:     backupLiveDatabase  vs  sqlite3_backup of the open handle into the file
//   restore:    restoreDatabase     vs  file copy beside db.mdb, quick_check, fsync, close, rename, open
//   compaction: yasuo               vs  close, VACUUM INTO, quick_check, rename, open
//   plain copy: std::filesystem::copy_file of db.mdb (backup) and of the
//               backup (restore), then fsync: the same durable copy by the
//               barest means, the goals' measure (backup <= 1.5 x, restore
//               <= 2.5 x); also printed without the fsync, and for the
//               restore the copy + fsync over an old file of the same size
//               (what copying the backup over db.mdb costs: the old
//               file's blocks are freed on the way), neither judged.
// Each step starts after sync(). Median of 5 runs and the first run.
#include "FiveYearData.h"

#include "admin/DatabaseRestore.h"
#include "platform/db/Database.h"
#include "platform/db/FileRules.h"
#include "platform/paths/AppFolder.h"
#include "platform/prompt/ScriptedPrompt.h"
#include "services/DataBackup.h"
#include "services/MainModule.h"
#include "services/YaSuo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <sqlite3.h>

using namespace orl;
using namespace orl::bench;

namespace {

bool quickCheck(const QString& file)
{
    sqlite3* h = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK
         && sqlite3_step(st) == SQLITE_ROW
         && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return ok;
}

bool bareBackup(const QString& target)
{
    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK)
        return false;
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", conn().nativeHandle(), "main");
    const int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(b);
    sqlite3_close(dest);
    return rc == SQLITE_DONE;
}

bool rename(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Runs step after sync(), with nothing left to write back, and records its
// time.
bool timed(std::vector<double>& into, const std::function<bool()>& step)
{
    ::sync();
    QElapsedTimer t;
    t.start();
    if (!step())
        return false;
    into.push_back(ms(t));
    return true;
}

// from copied into a new file to (an earlier one removed untimed), flushed
// or not; or over the existing file to, as a copy over db.mdb would go.
enum class Copy { Plain, Flushed, OverOld };
bool timedCopy(std::vector<double>& into, const QString& from, const QString& to, Copy how)
{
    if (how != Copy::OverOld)
        QFile::remove(to);
    return timed(into, [&] {
        std::error_code ec;
        std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        return !ec && (how == Copy::Plain || flushFile(to));
    });
}

bool bareRestore(const QString& backup, const QString& dbFile)
{
    const QString copy = dbFile + QStringLiteral(".bare");
    QFile::remove(copy);
    std::error_code ec;
    std::filesystem::copy_file(QFile::encodeName(backup).toStdString(), QFile::encodeName(copy).toStdString(), ec);
    if (ec || !quickCheck(copy) || !flushFile(copy))
        return false;
    conn().close();
    return rename(copy, dbFile) && conn().open(dbFile);
}

bool bareCompact(const QString& dbFile)
{
    const QString copy = dbFile + QStringLiteral(".bare");
    QFile::remove(copy);
    conn().close();
    sqlite3* h = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(dbFile).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    const QByteArray sql = "VACUUM INTO '" + QFile::encodeName(copy) + "'";
    ok = ok && sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    return ok && quickCheck(copy) && rename(copy, dbFile) && conn().open(dbFile);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!openFiveYearProgramDatabase(dir))
        return 1;
    ScriptedPrompt prompt; // a failure is printed below instead of a dialog
    const QString dbFile = appPath(QStringLiteral("db.mdb"));
    const FiveYearCounts counts = countRows(conn());
    std::printf("five-year database: %lld notes, %lld lines, %.1f MB\n", counts.notes, counts.lines,
                QFileInfo(dbFile).size() / 1048576.0);
    const int runs = 5;
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(prompt.texts().join(QLatin1Char('|'))));
        return 1;
    };

    Sample backup, restore, compact, backupCopy, restoreCopy, backupQuick, restoreQuick, restoreOver;
    const QString backupFile = dir.filePath(QStringLiteral("backup.dat"));
    const QString copy = dir.filePath(QStringLiteral("copy.dat"));
    const QString over = dir.filePath(QStringLiteral("over.dat"));
    const QString bare = dir.filePath(QStringLiteral("bare.dat"));
    for (int r = 0; r < runs; ++r) {
        QFile::remove(backupFile);
        if (!timed(backup.figure, [&] { return backupLiveDatabase(backupFile, QStringLiteral("备份数据库失败！")); }))
            return fail("backup");
        QFile::remove(bare);
        if (!timed(backup.bare, [&] { return bareBackup(bare); }))
            return fail("bare backup");
        conn().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); // db.mdb alone holds it all
        if (!timedCopy(backupCopy.bare, dbFile, copy, Copy::Flushed)
            || !timedCopy(backupQuick.bare, dbFile, copy, Copy::Plain))
            return fail("plain copy");
    }
    backupCopy.figure = backupQuick.figure = backup.figure;
    QFile::copy(backupFile, over);
    for (int r = 0; r < runs; ++r) {
        QString error;
        if (!timed(restore.figure, [&] { return restoreDatabase(backupFile, dbFile, [] { return conn_access(); }, &error); })) {
            std::fprintf(stderr, "restore: %s\n", qPrintable(error));
            return 1;
        }
        if (!timed(restore.bare, [&] { return bareRestore(backupFile, dbFile); }))
            return fail("bare restore");
        if (!timedCopy(restoreCopy.bare, backupFile, copy, Copy::Flushed)
            || !timedCopy(restoreQuick.bare, backupFile, copy, Copy::Plain)
            || !timedCopy(restoreOver.bare, backupFile, over, Copy::OverOld))
            return fail("plain copy");
    }
    restoreCopy.figure = restoreQuick.figure = restoreOver.figure = restore.figure;
    for (int r = 0; r < runs; ++r) {
        if (!timed(compact.figure, [&] { return yasuo(dbFile); }))
            return fail("compaction");
        if (!timed(compact.bare, [&] { return bareCompact(dbFile); }))
            return fail("bare compaction");
    }
    printTableHead("maintenance on the five-year database (median of 5; bare: the same steps by the barest means)");
    backup.print("数据备份: online backup while the program runs", 15000);
    restore.print("数据恢复: check, copy, replace, reconnect", 30000);
    compact.print("优化数据库: compact, check, replace, reconnect", 60000);
    printTableHead("beside a plain file copy of the same file (goals judged against copy_file + fsync)");
    backupCopy.print("数据备份 vs plain copy + fsync of db.mdb (goal 1.5x)", 0);
    restoreCopy.print("数据恢复 vs plain copy + fsync of the backup (goal 2.5x)", 0);
    backupQuick.print("数据备份 vs plain copy without fsync (not judged)", 0);
    restoreQuick.print("数据恢复 vs plain copy without fsync (not judged)", 0);
    restoreOver.print("数据恢复 vs copy + fsync over an old file (not judged)", 0);
    const double b = median(backupCopy.figure) / median(backupCopy.bare);
    const double r = median(restoreCopy.figure) / median(restoreCopy.bare);
    std::printf("  backup / durable copy %.2f (goal 1.50: %s); restore / durable copy %.2f (goal 2.50: %s)\n", b,
                b <= 1.5 ? "met" : "MISSED", r, r <= 2.5 ? "met" : "MISSED");
    return 0;
}
