// The maintenance windows at a business's scale, on the five-year database:
// a backup while the program runs, a restore of that backup and a
// compaction, each beside the same work done by the barest means.
//   backup:     backupLiveDatabase  vs  sqlite3_backup of the open handle into the file
//   restore:    restoreDatabase     vs  file copy beside db.mdb, quick_check, close, rename, open
//   compaction: yasuo               vs  close, VACUUM INTO, quick_check, rename, open
#include "FiveYearData.h"

#include "admin/DatabaseRestore.h"
#include "platform/db/Database.h"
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
    QFile::remove(target);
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

bool bareRestore(const QString& backup, const QString& dbFile)
{
    const QString copy = dbFile + QStringLiteral(".bare");
    QFile::remove(copy);
    if (!QFile::copy(backup, copy) || !quickCheck(copy))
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
    const int runs = 3;
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(prompt.texts().join(QLatin1Char('|'))));
        return 1;
    };

    std::vector<double> backup, backupBare, restore, restoreBare, compact, compactBare;
    const QString backupFile = dir.filePath(QStringLiteral("backup.dat"));
    for (int r = 0; r < runs; ++r) {
        QFile::remove(backupFile);
        QElapsedTimer t;
        t.start();
        if (!backupLiveDatabase(backupFile, QStringLiteral("备份数据库失败！")))
            return fail("backup");
        backup.push_back(ms(t));
        t.restart();
        if (!bareBackup(dir.filePath(QStringLiteral("bare.dat"))))
            return fail("bare backup");
        backupBare.push_back(ms(t));
    }
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        QString error;
        if (!restoreDatabase(backupFile, dbFile, [] { return conn_access(); }, &error)) {
            std::fprintf(stderr, "restore: %s\n", qPrintable(error));
            return 1;
        }
        restore.push_back(ms(t));
        t.restart();
        if (!bareRestore(backupFile, dbFile))
            return fail("bare restore");
        restoreBare.push_back(ms(t));
    }
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        if (!yasuo(dbFile))
            return fail("compaction");
        compact.push_back(ms(t));
        t.restart();
        if (!bareCompact(dbFile))
            return fail("bare compaction");
        compactBare.push_back(ms(t));
    }
    printTableHead("maintenance on the five-year database (median of 3)");
    printRow("数据备份: online backup while the program runs", median(backup), median(backupBare), 15000);
    printRow("数据恢复: check, copy, replace, reconnect", median(restore), median(restoreBare), 30000);
    printRow("优化数据库: compact, check, replace, reconnect", median(compact), median(compactBare), 60000);
    return 0;
}
