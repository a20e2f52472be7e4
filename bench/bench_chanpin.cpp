// Prints how long the product list window takes from opening to its first
// screen with 20,000 products, beside the bare time of its list query
// (executed and read to the end) measured in the same run.

#include "BenchSupport.h"
#include "masterdata/ChanPin.h"
#include "masterdata/ChanPinStore.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>

using namespace orl;

namespace {

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void fill(Database& db, int count)
{
    const QStringList categories{QStringLiteral("五金"), QStringLiteral("管材"), QStringLiteral("建材"),
                                 QStringLiteral("电器")};
    Transaction tx(db);
    for (const QString& c : categories)
        db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES (?, '产品类别')"), {c});
    for (int i = 0; i < 200; ++i)
        db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户编码, 客户名称) VALUES (?, ?)"),
                {QStringLiteral("K%1").arg(i), QStringLiteral("客户%1").arg(i)});
    for (int i = 0; i < count; ++i)
        db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, "
                               "备注, 状态) VALUES (?, ?, ?, ?, '个', ?, ?, ?, '', '有效')"),
                {QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("CP%1").arg(i),
                 QStringLiteral("产品%1号").arg(i), QStringLiteral("规格%1").arg(i % 97), 1.0 + i % 1000 / 10.0,
                 0.5 + i % 500 / 10.0, categories.at(i % categories.size())});
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = 20000;

    QTemporaryDir dir;
    if (!bench::openFreshProgramDatabase(dir))
        return 1;
    fill(conn(), count);

    const int rounds = 5;
    double bare = 1e300;
    double window = 1e300;
    for (int round = 0; round < rounds; ++round) {
        // Bare: the list statement, executed and read to its end.
        QElapsedTimer t;
        t.start();
        const auto q = ChanPinQueries::jiazai(QString());
        const int rows = conn().rows(q.sql, q.params).size();
        bare = std::min(bare, ms(t));
        if (rows != count)
            return 2;

        // Window: built (its load lists the products and fills the side
        // lists) and shown until its first screen is painted.
        t.restart();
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
            if (w.recordCount() != count)
                return 4;
        }
    }
    std::printf("products: %d (best of %d)\n", count, rounds);
    std::printf("bare list query, all rows read: %8.2f ms\n", bare);
    std::printf("product window to first screen: %8.2f ms\n", window);
    std::printf("ratio window / bare:            %8.2f\n", window / bare);
    return 0;
}
