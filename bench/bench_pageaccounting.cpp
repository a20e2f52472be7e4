// The page accounting of the five-year database (free list, pages used twice
// or never, read from the file itself) beside the check it completes: the
// table-by-table quick_check of the whole replacement check, and SQLite's
// whole-file PRAGMA quick_check. The file is only read. Median of 5 runs and
// the first run. An argument names another database file.
#include "FiveYearData.h"

#include "platform/db/Database.h"
#include "platform/db/FileRules.h"
#include "platform/db/PageAccounting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace orl;

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* what, int runs, const std::function<void()>& step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%-44s median %9.1f ms   first %9.1f ms\n", what, median(ms), ms.front());
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : bench::fiveYearDatabase();
    Database db;
    QString error;
    if (file.isEmpty() || !db.openReadOnly(file, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file), qPrintable(error));
        return 1;
    }
    QList<quint32> roots;
    for (const auto& r : db.rows(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE rootpage > 0")))
        roots << quint32(r.value(0).toLongLong());
    std::printf("%s: %.0f MB, %lld pages\n", qPrintable(QFileInfo(file).fileName()), QFileInfo(file).size() / 1e6,
                db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong());

    std::optional<QStringList> problems;
    report("page accounting", 5, [&] { problems = pageAccountingProblems(file, roots); });
    if (!problems)
        std::printf("  not checked (left to PRAGMA quick_check)\n");
    else
        std::printf("  %s\n", problems->isEmpty() ? "no problems" : qPrintable(problems->join(QLatin1Char(';'))));
    QString all;
    report("quickCheckProblems (tables + pages, mapped)", 3, [&] { all = quickCheckProblems(db, true); });
    std::printf("  %s\n", all.isEmpty() ? "no problems" : qPrintable(all));
    report("quickCheckProblems (tables + pages, read)", 3, [&] { all = quickCheckProblems(db, false); });
    std::printf("  %s\n", all.isEmpty() ? "no problems" : qPrintable(all));
    QString whole;
    report("PRAGMA quick_check (whole file)", 1, [&] { whole = db.scalar(QStringLiteral("PRAGMA quick_check")).toString(); });
    std::printf("  %s\n", qPrintable(whole));
    return 0;
}
