// The maintenance windows at a business's scale, on the five-year database:
// a backup while the program runs, a restore of that backup and a
// compaction, each beside the same steps done by the barest means:
//   backup:     backupLiveDatabase  vs  sqlite3_backup of the open handle into the file
//   restore:    restoreDatabase     vs  copy_file of the backup beside db.mdb, fsync, one
//                                       PRAGMA quick_check, close, rename, open (goal 1.2x)
//   compaction: yasuo               vs  close, VACUUM INTO, quick_check, rename, open
// Each step starts after sync(). Median of 5 runs and the first run, with
// the machine's load before and after.
#include "FiveYearData.h"

#include "admin/DatabaseRestore.h"
#include "platform/db/Database.h"
#include "platform/db/FileRules.h"
#include "platform/paths/AppFolder.h"
#include "ScriptedPrompt.h"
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

// Compares backup, restore and compaction with hand-written counterparts, run in turn on the one
// database behind conn(). The backup made in the last round is the input of every restore, and the
// file left by the last restore is what the compaction starts from, so the three loops must keep
// their order. Each bare restore or compaction writes a copy beside db.mdb, checks it, renames it
// over the database and opens conn() again, which the next step relies on.
bool quickCheck(const QString& file)
{
    sqlite3* h = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    // The first row of quick_check reads ok for a sound file and holds a problem's text otherwise.
    // After a failure the later calls in the chain are not made.
    ok = ok && sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK
         && sqlite3_step(st) == SQLITE_ROW
         && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    // Both calls run after a failure too: finalizing a null statement does nothing, and SQLite
    // normally gives out a handle even when opening fails. The statement goes first, as an
    // unfinalized one would keep the close from succeeding.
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
    // -1 copies all the pages in one call, and SQLITE_DONE is the result when the copy is
    // complete.
    const int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(b);
    sqlite3_close(dest);
    return rc == SQLITE_DONE;
}

bool rename(const QString& from, const QString& to)
{
    // On POSIX this replaces an existing target in one step, as long as both names are on the same
    // file system; the .bare copies lie beside the database and meet this.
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

bool bareRestore(const QString& backup, const QString& dbFile)
{
    const QString copy = dbFile + QStringLiteral(".bare");
    // copy_file reports an error when the target exists, so a leftover copy has to go first.
    QFile::remove(copy);
    std::error_code ec;
    std::filesystem::copy_file(QFile::encodeName(backup).toStdString(), QFile::encodeName(copy).toStdString(), ec);
    // The copy is flushed and checked while conn() is still open on the old file; a failure here
    // leaves the database as it was.
    if (ec || !flushFile(copy) || !quickCheck(copy))
        return false;
    // Closed before the rename, as an open connection would go on using the replaced file.
    conn().close();
    return rename(copy, dbFile) && conn().open(dbFile);
}

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("unknown");
}

bool bareCompact(const QString& dbFile)
{
    const QString copy = dbFile + QStringLiteral(".bare");
    // VACUUM INTO fails when its target exists and is not empty.
    QFile::remove(copy);
    conn().close();
    sqlite3* h = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(dbFile).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    const QByteArray sql = "VACUUM INTO '" + QFile::encodeName(copy) + "'";
    ok = ok && sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    // The chain stops at the first failure, so a copy that did not pass the check is not renamed
    // over the database.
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

    std::printf("load (1, 5, 15 min) before: %s\n", qPrintable(load()));
    Sample backup, restore, compact;
    const QString backupFile = dir.filePath(QStringLiteral("backup.dat"));
    const QString bare = dir.filePath(QStringLiteral("bare.dat"));
    for (int r = 0; r < runs; ++r) {
        QFile::remove(backupFile);
        if (!timed(backup.figure, [&] { return backupLiveDatabase(backupFile, QStringLiteral("备份数据库失败！")); }))
            return fail("backup");
        QFile::remove(bare);
        if (!timed(backup.bare, [&] { return bareBackup(bare); }))
            return fail("bare backup");
    }
    // Where the restore's time goes: the steps it reports, timed from its start.
    const QStringList steps{QStringLiteral("copied"), QStringLiteral("released"), QStringLiteral("renamed"),
                            QStringLiteral("reconnected")};
    std::vector<std::vector<double>> stepTimes(steps.size());
    QElapsedTimer restoreClock;
    setFileStepObserver([&](const QString& step, const QString&) {
        // Steps with other names give -1 and are passed over. Times count from the start of the
        // restore, not from the step before: copied at 120 and released at 125 means 5 ms for the
        // release.
        const qsizetype i = steps.indexOf(step);
        if (i >= 0)
            stepTimes[i].push_back(ms(restoreClock));
    });
    for (int r = 0; r < runs; ++r) {
        QString error;
        if (!timed(restore.figure, [&] {
                // Started inside the step because timed calls sync first, and the wait for it
                // would otherwise be counted.
                restoreClock.start();
                return restoreDatabase(backupFile, dbFile, [] { return conn_access(); }, &error); })) {
            std::fprintf(stderr, "restore: %s\n", qPrintable(error));
            return 1;
        }
        if (!timed(restore.bare, [&] { return bareRestore(backupFile, dbFile); }))
            return fail("bare restore");
    }
    // The observer refers to locals of main and records for the restores, so it is taken off
    // before the compaction.
    setFileStepObserver({});
    // The first yasuo call meets the database as restored; each later step meets one that has just
    // been compacted.
    for (int r = 0; r < runs; ++r) {
        if (!timed(compact.figure, [&] { return yasuo(dbFile); }))
            return fail("compaction");
        if (!timed(compact.bare, [&] { return bareCompact(dbFile); }))
            return fail("bare compaction");
    }
    printTableHead("maintenance on the five-year database (median of 5; bare: the same steps by the barest means)");
    backup.print("数据备份: online backup while the program runs", 15000);
    restore.print("数据恢复: copy, check, replace, reconnect", 30000);
    compact.print("优化数据库: compact, check, replace, reconnect", 60000);
    const double median = orl::bench::median(restore.figure) / orl::bench::median(restore.bare);
    // Both ratios have to keep to the goal: a median of 1.10 with a first run of 1.30 prints
    // MISSED.
    const double first = restore.figure.front() / restore.bare.front();
    std::printf("  restore / bare restore: median %.2f, first run %.2f (goal 1.20: %s)\n", median, first,
                median <= 1.2 && first <= 1.2 ? "met" : "MISSED");
    std::printf("  restore steps, ms from its start (median, first run):");
    for (qsizetype i = 0; i < steps.size(); ++i)
        std::printf(" %s %.0f, %.0f;", qPrintable(steps[i]), orl::bench::median(stepTimes[i]),
                    stepTimes[i].empty() ? 0.0 : stepTimes[i].front());
    std::printf(" end %.0f, %.0f\n", orl::bench::median(restore.figure), restore.figure.front());
    std::printf("load (1, 5, 15 min) after: %s\n", qPrintable(load()));
    return 0;
}
