// Time to back up a database through SQLite's online backup API against a
// plain file copy of the same file. Usage: bench_backup [size in MB, default 100]
#include "platform/db/Backup.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace orl;

namespace {
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int runs = 5;
    QTemporaryDir dir;
    const QString dbFile = dir.filePath(QStringLiteral("db.mdb"));

    Database db;
    QString error;
    if (!db.create(dbFile, &error)) {
        std::fprintf(stderr, "create failed: %s\n", qPrintable(error));
        return 1;
    }
    {
        db.exec(QStringLiteral("CREATE TABLE T_开单_明细 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "送货单号 TEXT COLLATE NOCASE, 备注 TEXT COLLATE NOCASE, 数据 BLOB)"));
        db.begin();
        QByteArray blob(3000, '\0');
        const qint64 target = qint64(megabytes) * 1024 * 1024;
        for (int i = 0; QFileInfo(dbFile).size() < target || i % 1000 != 0; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(blob.data()), blob.size() / 4);
            db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 备注, 数据) VALUES (?, ?, ?)"),
                    {QStringLiteral("KD-%1").arg(i), QStringLiteral("第%1行").arg(i), blob});
            if (i % 1000 == 999) {
                db.commit();
                db.begin();
            }
        }
        db.commit();
    }
    const qint64 size = QFileInfo(dbFile).size();
    std::printf("database: %.1f MB (%lld bytes), %d runs each, warm file cache\n", size / 1048576.0,
                static_cast<long long>(size), runs);

    QList<double> backupMs, copyMs;
    for (int r = 0; r < runs; ++r) {
        const QString t1 = dir.filePath(QStringLiteral("backup%1.dat").arg(r));
        QElapsedTimer timer;
        timer.start();
        if (!backupDatabase(db, t1, &error)) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(error));
            return 1;
        }
        backupMs << timer.nsecsElapsed() / 1e6;
        QFile::remove(t1);

        const QString t2 = dir.filePath(QStringLiteral("copy%1.dat").arg(r));
        timer.restart();
        if (!QFile::copy(dbFile, t2)) {
            std::fprintf(stderr, "file copy failed\n");
            return 1;
        }
        copyMs << timer.nsecsElapsed() / 1e6;
        QFile::remove(t2);
    }
    const auto report = [size](const char* what, const QList<double>& ms) {
        const double med = median(ms);
        std::printf("%-22s median %8.1f ms  min %8.1f ms  max %8.1f ms  (%6.0f MB/s)\n", what, med,
                    *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                    size / 1048576.0 / (med / 1000.0));
    };
    report("online backup API", backupMs);
    report("plain file copy", copyMs);
    std::printf("backup / copy ratio: %.2f\n", median(backupMs) / median(copyMs));
    return 0;
}
