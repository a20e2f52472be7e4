// The per-pick price lookups and one note's print query on the five-year
// database: the services as the entry window and the print job call them,
// beside the same statement stepped bare through SQLite (prepared once,
// every column of every row read) in the same run.

#include "FiveYearData.h"
#include "platform/db/Database.h"
#include "services/PriceLookup.h"
#include "services/PrintQueries.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QVariantMap>

#include <cstdio>
#include <vector>

using namespace orl;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::openFiveYearProgramDatabase(dir))
        return 1;
    Database& db = conn();
    const bench::FiveYearCounts n = bench::countRows(db);

    // Lookups as the pick makes them: a customer with a product it bought
    // (hit) and with one it never bought (miss: every line of its notes).
    struct Pair {
        QString name, code, product;
    };
    std::vector<Pair> hits, misses;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT h.客户名称, k.客户编码, m.产品编号 FROM T_开单_主信息 h "
                                "JOIN T_开单_明细 m ON m.送货单号 = h.送货单号 "
                                "JOIN DT_客户档案 k ON k.客户名称 = h.客户名称 WHERE h.序号 % 1999 = 3")))
        hits.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toString()});
    for (size_t i = 0; i < hits.size(); ++i)
        misses.push_back({hits[i].name, hits[i].code, QStringLiteral("NOSUCH%1").arg(i)});

    const QString lastSql = QStringLiteral("select DV_统计基表.单价 from DV_统计基表 where 产品编号=? and 客户名称 = ? "
                                           "and 单据状态 <> ? order by 送货单号 desc limit 1"); // getLastDanJia
    const QString customerSql = QStringLiteral("SELECT * FROM DT_客户单价 WHERE 产品编号= ? AND 客户编码=?"); // getKeHuDanJia
    bench::Bare bareLast(db, lastSql), bareCustomer(db, customerSql), barePrint(db, getDaYinSQLForNote(true));

    auto measure = [](std::vector<double>& out, auto&& f) {
        QElapsedTimer t;
        t.start();
        f();
        out.push_back(bench::ms(t));
    };
    std::vector<double> lastHit, lastHitBare, lastMiss, lastMissBare, cust, custBare;
    int found = 0;
    for (const Pair& p : hits) {
        measure(lastHit, [&] { found += getLastDanJia(db, p.name, p.product) != QLatin1String("0"); });
        measure(lastHitBare, [&] { bareLast.run({p.product, p.name, QStringLiteral("已作废")}); });
        measure(cust, [&] { getKeHuDanJia(db, p.code, p.product); });
        measure(custBare, [&] { bareCustomer.run({p.product, p.code}); });
    }
    for (const Pair& p : misses) {
        measure(lastMiss, [&] { getLastDanJia(db, p.name, p.product); });
        measure(lastMissBare, [&] { bareLast.run({p.product, p.name, QStringLiteral("已作废")}); });
    }

    // One note's print query as the print job reads it: every row into the
    // report's field map.
    QStringList notes;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 送货单号 FROM T_开单_主信息 WHERE 序号 % 2003 = 11")))
        notes << r.value(0).toString();
    std::vector<double> print, printBare;
    qint64 printRows = 0, printRowsBare = 0;
    for (const QString& no : notes) {
        measure(print, [&] {
            for (const QSqlRecord& r : db.rows(getDaYinSQLForNote(true), {no})) {
                QVariantMap m;
                for (int i = 0; i < r.count(); ++i)
                    m.insert(r.fieldName(i), r.value(i));
                ++printRows;
            }
        });
        measure(printBare, [&] { printRowsBare += barePrint.run({no}); });
    }

    std::printf("five-year database: %lld notes, %lld lines, %lld customers, %lld products; journal_mode=%s\n",
                n.notes, n.lines, n.customers, n.products, qPrintable(bench::journalMode(db)));
    std::printf("%zu lookups (%d last prices found), %lld notes printed (%lld rows; bare %lld)\n", hits.size(), found,
                qint64(notes.size()), printRows, printRowsBare);
    bench::printTableHead("lookups (median; p99 in brackets below)");
    bench::printRow("last price, product bought (getLastDanJia)", bench::median(lastHit), bench::median(lastHitBare), 5);
    bench::printRow("last price, product never bought", bench::median(lastMiss), bench::median(lastMissBare), 5);
    bench::printRow("customer price (getKeHuDanJia)", bench::median(cust), bench::median(custBare), 5);
    bench::printRow("one note's print query, rows to field maps", bench::median(print), bench::median(printBare), 5);
    std::printf("  p99: last hit %.3f, last miss %.3f, customer %.3f, print %.3f ms\n",
                bench::percentile(lastHit, 99), bench::percentile(lastMiss, 99), bench::percentile(cust, 99),
                bench::percentile(print, 99));
    return found > 0 && printRows == printRowsBare ? 0 : 2;
}
