// The ten summary statistics on the five-year database, each beside the bare
// GROUP BY over the same view in the same run (prepared once, stepped to its
// end, every column of every row read): the result window built, its query
// run, every group read into the list and the list painted.
// - for the last year of the data (the year the operator usually asks for),
//   median of 5 runs with the first run below it;
// - for all years (no date condition), when started with the argument "all".
#include "FiveYearData.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "queries/QueryConditions.h"
#include "queries/Statistics.h"
#include "queries/TongJiList.h"
#include "services/AppInit.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace orl;

namespace {

struct Figure {
    double windowMs = 0, bareMs = 0, firstWindowMs = 0, firstBareMs = 0;
    int rows = 0;
};

Figure measure(Database& db, int statistic, const BoundSql& where, int rounds)
{
    const BoundSql q = statistics::query(statistic, where);
    bench::Bare bare(db, q.sql);
    std::vector<double> w, b;
    Figure f;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        {
            TongJiList list(nullptr, &db);
            list.sql = q;
            list.setWindowTitle(statistics::caption(statistic));
            if (!list.jiazai())
                std::exit(2);
            if (!list.grid()->gridModel()->fetchAll())
                std::exit(9);
            list.show();
            if (!bench::waitExposed(list))
                std::exit(3);
            list.grid()->viewport()->repaint();
            w.push_back(bench::ms(t));
            f.rows = list.grid()->rowCount();
        }
        t.restart();
        const int rows = bare.run(bench::texts(q.params));
        b.push_back(bench::ms(t));
        if (rows != f.rows)
            std::exit(4);
    }
    f.windowMs = bench::median(w);
    f.bareMs = bench::median(b);
    f.firstWindowMs = w.front();
    f.firstBareMs = b.front();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    // Each line as it is measured: a run stopped half-way keeps its figures.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::FiveYearProgram program(argc, argv);
    // Arguments: "all" for all years as well; numbers pick statistics (all
    // ten when none is named).
    bool allYears = false;
    QList<int> picked;
    for (int a = 1; a < argc; ++a) {
        bool number = false;
        const int i = QByteArray(argv[a]).toInt(&number);
        if (number && i >= 0 && i < statistics::kCount)
            picked << i;
        else if (QByteArray(argv[a]) == "all")
            allYears = true;
    }
    if (picked.isEmpty())
        for (int i = 0; i < statistics::kCount; ++i)
            picked << i;
    if (!program.isOpen())
        return 1;
    // The process set up as the program sets itself up.
    initApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    Database& db = program.db();
    const bench::FiveYearCounts& n = program.counts();
    const QString lastYear = bench::lastYear(db);
    QueryConditions year;
    year.songHuoRiQiFrom = lastYear + QStringLiteral("-01-01");
    year.songHuoRiQiTo = lastYear + QStringLiteral("-12-31");
    const BoundSql yearWhere = where_stats(year), allWhere = where_stats(QueryConditions{});

    std::printf("five-year database: %lld notes, %lld lines, %lld customers, %lld products; journal_mode=%s\n",
                n.notes, n.lines, n.customers, n.products, qPrintable(bench::journalMode(db)));
    bench::printTableHead("statistics, window until painted with every group read (bare: the same GROUP BY stepped)");
    for (const int i : picked) {
        const Figure y = measure(db, i, yearWhere, 5);
        const QByteArray what = QStringLiteral("%1 %2, %3 groups").arg(statistics::caption(i), lastYear).arg(y.rows).toUtf8();
        bench::printRow(what.constData(), y.windowMs, y.bareMs, std::min(1000.0, 1.5 * y.bareMs));
        bench::printRow("  (first run)", y.firstWindowMs, y.firstBareMs, 0);
    }
    for (const int i : allYears ? picked : QList<int>{}) {
        const Figure a = measure(db, i, allWhere, 2);
        const QByteArray what = QStringLiteral("%1 all years, %2 groups").arg(statistics::caption(i)).arg(a.rows).toUtf8();
        bench::printRow(what.constData(), a.windowMs, a.bareMs, 1.5 * a.bareMs);
    }
    return 0;
}
