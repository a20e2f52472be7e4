// The ten summary statistics on the five-year database, each beside the bare
// GROUP BY over the same view in the same run (prepared once, stepped to its
// end, every column of every row read): the result window built, its query
// run, every group read into the list and the list painted.
// - for the last year of the data (the year the operator usually asks for),
//   median of 5 runs with the first run below it;
// - for all years (no date condition), when started with the argument "all";
// - 按产品及月份 over all years, after its list is shown (its first block
//   read): every group read (as Ctrl+End reads them) and its figures
//   fitted in passes of the event loop, a frame asked for as each one ends
//   (a user scrolling meanwhile): the time until every figure is fitted,
//   the longest processor time between two frames (a pass) and the
//   longest gap between two frames, median of 3 runs and the first; bare:
//   the same screen of rows painted by a plain QPainter widget.
#include "BareList.h"
#include "FiveYearData.h"
#include "FrameWatch.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "queries/QueryConditions.h"
#include "queries/Statistics.h"
#include "queries/TongJiList.h"
#include "services/AppInit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>

#include <cstdio>
#include <memory>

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

// The screen of rows the list shows, as the bare list paints it.
std::unique_ptr<bench::BareList> bareScreen(const ListGrid& grid)
{
    QStringList header;
    QList<int> widths;
    for (const int c : grid.visibleColumns()) {
        header << grid.headerText(c);
        widths << grid.columnWidth(c);
    }
    auto bare = std::make_unique<bench::BareList>(header, widths, grid.verticalHeader()->defaultSectionSize());
    bare->resize(grid.viewport()->size());
    const int first = qMax(0, grid.rowAt(0));
    const int last = grid.rowAt(grid.viewport()->height() - 1);
    for (int r = first; r <= (last < 0 ? grid.rowCount() - 1 : last); ++r) {
        QVariantList row;
        for (const int c : grid.visibleColumns())
            row << grid.text(r, c);
        bare->rows.append(row);
    }
    return bare;
}

void fitting(Database& db, int statistic, const BoundSql& where, int rounds)
{
    const BoundSql q = statistics::query(statistic, where);
    std::vector<double> total, paints, processor;
    bench::Sample pass, gap;
    int rows = 0, frames = 0, late = 0;
    for (int round = 0; round < rounds; ++round) {
        TongJiList list(nullptr, &db);
        list.sql = q;
        list.setWindowTitle(statistics::caption(statistic));
        if (!list.jiazai())
            std::exit(2);
        list.show();
        if (!bench::waitExposed(list))
            std::exit(3);
        QElapsedTimer t;
        t.start();
        if (!list.grid()->gridModel()->fetchAll())
            std::exit(9);
        list.grid()->viewport()->repaint();
        bench::FrameWatch watch(*list.grid(), true);
        const double took = watch.waitFitted(t);
        if (took < 0)
            std::exit(10);
        total.push_back(took);
        processor.push_back(watch.processorMs());
        pass.figure.push_back(watch.longestBetween());
        gap.figure.push_back(watch.longestGap());
        paints.push_back(watch.longestPaint());
        frames = std::max(frames, watch.frames());
        late = std::max(late, watch.lateFrames());
        rows = list.grid()->rowCount();
        std::printf("  round %d: fitted in %.1f ms, processor %.1f ms, longest gap between two frames %.1f ms, "
                    "longest processor time between them %.1f ms\n",
                    round + 1, took, watch.processorMs(), watch.longestGap(), watch.longestBetween());

        std::unique_ptr<bench::BareList> bare = bareScreen(*list.grid());
        bare->show();
        if (!bench::waitExposed(*bare))
            std::exit(3);
        QElapsedTimer paint;
        paint.start();
        bare->repaint();
        pass.bare.push_back(bench::ms(paint));
        gap.bare.push_back(pass.bare.back());
    }
    std::printf("%s all years, %d groups: every group read and its figures fitted, frames asked for: %.1f ms "
                "(median of %d), first run %.1f ms; processor %.1f ms (median), first run %.1f ms; up to %d frames, "
                "up to %d of them later than 16 ms, longest paint %.3f ms (median)\n",
                qPrintable(statistics::caption(statistic)), rows, bench::median(total), rounds, total.front(),
                bench::median(processor), processor.front(), frames, late, bench::median(paints));
    pass.print("  longest processor time between two frames", 8);
    gap.print("  longest gap between two frames", 16);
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
    // 按产品及月份, the statistic with the most groups.
    bench::printTableHead("fitting the figures after every group is read (bare: a paint of the same screen of rows)");
    fitting(db, 7, allWhere, 3);
    for (const int i : allYears ? picked : QList<int>{}) {
        const Figure a = measure(db, i, allWhere, 2);
        const QByteArray what = QStringLiteral("%1 all years, %2 groups").arg(statistics::caption(i)).arg(a.rows).toUtf8();
        bench::printRow(what.constData(), a.windowMs, a.bareMs, 1.5 * a.bareMs);
    }
    return 0;
}
