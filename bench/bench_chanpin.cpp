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

namespace {

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Up to max rows of a statement, each into the list of its values.
int readRows(Database& db, const QString& sql, const Params& params, int max)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        return -1;
    const int columns = q.record().count();
    QList<QVariantList> rows;
    while (rows.size() < max && q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << row;
    }
    return int(rows.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!bench::openFiveYearProgramDatabase(dir))
        return 1;
    Database& db = conn();
    const bench::FiveYearCounts n = bench::countRows(db);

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
            QElapsedTimer limit;
            limit.start();
            while (!(w.windowHandle() && w.windowHandle()->isExposed())) {
                if (limit.elapsed() > 5000)
                    return 3;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            w.grid1()->viewport()->repaint();
            window = std::min(window, ms(t));
            if (w.recordCount() != n.products)
                return 4;
            shownRows = w.grid1()->rowCount();
        }

        // Bare: the same statements, the same rows, the same per-row work.
        t.restart();
        const auto q = ChanPinQueries::jiazai(QString());
        bareRows = readRows(db, q.sql, q.params, shownRows);
        const int counted = db.scalar(masterdata::countQuery(q).sql, q.params).toInt();
        readRows(db, QStringLiteral("SELECT 名称 AS 产品类别 FROM DT_基础资料 WHERE 类别 = ?"), {QStringLiteral("产品类别")},
                 INT_MAX);
        readRows(db, QStringLiteral("SELECT 编号, 客户编码, 客户名称 FROM DT_客户档案"), {}, INT_MAX);
        bare = std::min(bare, ms(t));
        if (counted != n.products || bareRows != shownRows)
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
