// Prints how long the product list window takes from opening to its first
// screen on the five-year database with 20,000 products and 100,000 customers,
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
#include <vector>

using namespace orl;

int main(int argc, char** argv)
{
    bench::FiveYearProgram program(argc, argv, bench::FiveYearProgram::Login::None,
                                   bench::FiveYearShape::manyCustomers());
    if (!program.isOpen())
        return 1;
    Database& db = program.db();
    const bench::FiveYearCounts& n = program.counts();

    // The first round is the first opening in this process.
    const int rounds = 7;
    std::vector<double> bare, window;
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
            window.push_back(bench::ms(t));
            if (w.recordCount() != n.products)
                return 4;
            shownRows = w.grid1()->rowCount();
        }

        // Bare: the same statements, the same rows, the same per-row work.
        t.restart();
        bareRows = bench::productWindowBare(db, shownRows);
        bare.push_back(bench::ms(t));
        if (bareRows != shownRows)
            return 2;
    }
    std::printf("database: %lld products, %lld customers; journal_mode=%s\n", n.products, n.customers,
                qPrintable(bench::journalMode(db)));
    std::printf("first screen holds %d rows of %lld (window and bare alike); median of %d runs, first run below\n",
                shownRows, n.products, rounds);
    bench::printTableHead("product window to its first screen");
    bench::printRow("ChanPin: load, count, side lists, first paint", bench::median(window), bench::median(bare), 0);
    bench::printRow("  (first run: first open in the process)", window.front(), bare.front(), 0);
    return 0;
}
