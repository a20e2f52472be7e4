// Backing up the five-year database while the program runs (its connection
// open), beside plain file copies of db.mdb (the log folded in) in the same
// run:
//   backupDatabase        the file copied inside a read transaction into a
//                         file beside the target, renamed into place and
//                         flushed to disk (page by page only when the log
//                         holds pages; the line says which way it went);
//   plain copy + fsync    std::filesystem::copy_file, then fsync: the same
//                         durable copy by the barest means (the goal's
//                         measure: backup <= 1.5 x this);
//   plain copy            std::filesystem::copy_file alone, not on the disk
//                         yet when it ends (printed, not judged).
// Each step starts after sync(), with nothing left to write back. 7 runs of
// each, taking turns: median and first run.
#include "FiveYearData.h"
#include "platform/db/Backup.h"
#include "platform/db/Database.h"
#include "platform/db/FileRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace orl;

namespace {

bool plainCopy(const QString& from, const QString& to)
{
    QFile::remove(to);
    std::error_code ec;
    return std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::openFiveYearProgramDatabase(dir))
        return 1;
    Database& db = conn();
    db.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString dbFile = db.fileName();
    const qint64 size = QFileInfo(dbFile).size();
    const bench::FiveYearCounts n = bench::countRows(db);
    const int runs = 7;

    bench::Sample durable, plain;
    int wholeFile = 0;
    for (int r = 0; r < runs; ++r) {
        const QString target = dir.filePath(QStringLiteral("backup.dat"));
        QFile::remove(target);
        QString error;
        ::sync(); // each step starts with nothing left to write back
        QElapsedTimer t;
        t.start();
        CopyMethod method = CopyMethod::Pages;
        if (!backupDatabase(db.nativeHandle(), dbFile, target, &error, &method)) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(error));
            return 1;
        }
        const double backup = bench::ms(t);
        wholeFile += method == CopyMethod::WholeFile;
        durable.figure.push_back(backup);
        plain.figure.push_back(backup);

        const QString copy = dir.filePath(QStringLiteral("copy.dat"));
        ::sync();
        t.restart();
        if (!plainCopy(dbFile, copy) || !flushFile(copy))
            return 2;
        durable.bare.push_back(bench::ms(t));
        QFile::remove(copy);
        ::sync();
        t.restart();
        if (!plainCopy(dbFile, copy + QStringLiteral("2")))
            return 2;
        plain.bare.push_back(bench::ms(t));
        QFile::remove(copy + QStringLiteral("2"));
    }
    std::printf("five-year database: %lld notes, %lld lines, %.1f MB; median of %d runs, first run below each\n",
                n.notes, n.lines, double(size) / 1048576.0, runs);
    std::printf("backups that copied the file whole: %d of %d (the others page by page)\n", wholeFile, runs);
    bench::printTableHead("数据备份 of the five-year file (goal: <= 1.5 x the durable plain copy)");
    durable.print("backup vs plain copy + fsync (goal ratio 1.5)", 0);
    plain.print("backup vs plain copy without fsync (not judged)", 0);
    const double ratio = bench::median(durable.figure) / bench::median(durable.bare);
    std::printf("  backup / plain copy + fsync: %.2f  goal 1.50: %s\n", ratio, ratio <= 1.5 ? "met" : "MISSED");
    return 0;
}
