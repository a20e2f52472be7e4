// Prints how long the product list window takes from opening to its first
// screen on the five-year database (20,000 products, 2,000 customers),
// beside the bare SQL of the same work in the same run: the list query read
// for as many rows as the window holds at its first screen, each row into a
// list of its values as the grid model keeps it, the count query, and the
// two side lists (categories, customers).

#include "FiveYearData.h"
#include "masterdata/ChanPin.h"
#include "masterdata/ChanPinStore.h"
#include "masterdata/MasterCommon.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWindow>

#include <climits>
#include <cstdio>

using namespace orl;

int main(int argc, char** argv)
{
    bench::FiveYearProgram program(argc, argv);
    if (!program.isOpen())
        return 1;
    Database& db = program.db();
    const bench::FiveYearCounts& n = program.counts();

    const int rounds = 5;
    double bare = 1e300;
    double window = 1e300;
    int shownRows = 0, bareRows = 0;
    for (int round = 0; round < rounds; ++round) {
        // Window: built (its load lists the products, counts them and fills
        // the side lists) and shown until its first screen is painted.
        QElapsedTimer t;
        t.start();
        {
            ChanPin w;
            w.show();
            if (!bench::waitExposed(w))
                return 3;
            w.grid1()->viewport()->repaint();
            window = std::min(window, bench::ms(t));
            if (w.recordCount() != n.products)
                return 4;
            shownRows = w.grid1()->rowCount();
        }

        // Bare: the same statements, the same rows, the same per-row work.
        t.restart();
        bareRows = bench::productWindowBare(db, shownRows);
        bare = std::min(bare, bench::ms(t));
        if (bareRows != shownRows)
            return 2;
    }
    std::printf("five-year database: %lld products, %lld customers; journal_mode=%s\n", n.products, n.customers,
                qPrintable(bench::journalMode(db)));
    std::printf("first screen holds %d rows of %lld (window and bare alike); best of %d\n", shownRows, n.products,
                rounds);
    bench::printTableHead("product window to its first screen");
    bench::printRow("ChanPin: load, count, side lists, first paint", window, bare, 0);
    return 0;
}
