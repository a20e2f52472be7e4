// Prints how long getDanHao2 takes with 100,000 and 1,000,000 stored notes,
// under the default rule and under a rule with [CN], beside a bare
// SELECT count(*) over the same table and the full scan with a per-row yield,
// all measured in the same run on the same database.

#include "services/DanHaoRule.h"
#include "platform/db/Database.h"
#include "updater/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

using namespace orl;

namespace {

const QDate kToday(2024, 12, 15);
constexpr int kMonths = 60;    // 2020-01 .. 2024-12
constexpr int kCustomers = 500;

double ms(qint64 ns) { return double(ns) / 1e6; }

// Median time of runs calls (ms), and the last result.
template <typename F>
double median(int runs, F&& f, QString* result = nullptr)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QString r = f();
        t.push_back(ms(timer.nsecsElapsed()));
        if (result)
            *result = r;
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Fills T_开单_主信息 with count numbers: 20 % under
// "[CN][LINK][YYYY][MM][NUM]" for 500 customers, 10 % under "[NUM][POST]"
// (one series), the rest under the default rule ("yyyyMM-" + serial),
// spread evenly over 60 months, serials counting per series.
void fill(Database& db, int count)
{
    sqlite3* h = db.nativeHandle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO T_开单_主信息 (送货单号, 单据状态, 客户名称) VALUES (?, '已打印', ?)", -1, &st,
                       nullptr);
    std::vector<int> monthSerial(kMonths, 0);
    std::vector<int> customerSerial(size_t(kMonths) * kCustomers, 0);
    QRandomGenerator rng(42);
    int numSerial = 0;
    for (int i = 0; i < count; ++i) {
        const int m = int(qint64(i) * kMonths / count); // notes come in date order
        const QDate d = QDate(2020, 1, 1).addMonths(m);
        QString number;
        QString customer;
        if (rng.bounded(5) == 0) {
            const int c = int(rng.bounded(kCustomers));
            customer = QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0'));
            const int s = ++customerSerial[size_t(m) * kCustomers + size_t(c)];
            number = customer + QLatin1Char('-') + d.toString(QStringLiteral("yyyyMM"))
                     + QString::number(s).rightJustified(3, QLatin1Char('0'));
        } else if (rng.bounded(8) == 0) {
            // A series that begins with its serial: "001SS", "002SS", ...
            number = QString::number(++numSerial).rightJustified(3, QLatin1Char('0')) + QStringLiteral("SS");
            customer = QStringLiteral("散客");
        } else {
            const int s = ++monthSerial[size_t(m)];
            number = d.toString(QStringLiteral("yyyyMM")) + QLatin1Char('-')
                     + QString::number(s).rightJustified(3, QLatin1Char('0'));
            customer = QStringLiteral("散客");
        }
        const QByteArray n = number.toUtf8();
        const QByteArray c = customer.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void setRule(Database& db, const QString& rule)
{
    db.exec(QStringLiteral("UPDATE DT_单据参数 SET 参数值 = ? WHERE 参数名称 = '组合规则'"), {rule});
}

QString plan(Database& db, const QString& sql, const Params& params)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
        out << r.value(QStringLiteral("detail")).toString();
    return out.join(QStringLiteral("; "));
}

void runSize(const QString& folder, int count)
{
    const QString file = QDir(folder).filePath(QStringLiteral("bench_%1.mdb").arg(count));
    QString error;
    if (!schema::createFreshDatabase(file, &error)) {
        std::printf("cannot create database: %s\n", qPrintable(error));
        return;
    }
    Database db(QStringLiteral("bench%1").arg(count));
    if (!db.open(file, &error)) {
        std::printf("cannot open database: %s\n", qPrintable(error));
        return;
    }
    QElapsedTimer t;
    t.start();
    fill(db, count);
    std::printf("\n== %d stored notes (filled in %.0f ms; today %s) ==\n", count, ms(t.nsecsElapsed()),
                qPrintable(kToday.toString(Qt::ISODate)));

    DanHaoRule rule(db, [] { return kToday; });
    const QString defRule = QStringLiteral("[YYYY][MM][LINK][NUM]");
    const QString cnRule = QStringLiteral("[CN][LINK][YYYY][MM][NUM]");
    const QString cn = QStringLiteral("C0123");
    QString r;

    auto countAll = [&] { return db.scalar(QStringLiteral("SELECT count(*) FROM T_开单_主信息")).toString(); };
    countAll(); // warm the page cache
    {
        const double v = median(5, countAll, &r);
        std::printf("  SELECT count(*)                          %9.3f ms  (%s rows)\n", v, qPrintable(r));
    }

    // Without the index (a fresh database has it): the range condition
    // cannot seek.
    db.exec(QStringLiteral("DROP INDEX IF EXISTS IX_开单_主信息_送货单号"));
    setRule(db, defRule);
    {
        const double v = median(3, [&] { return rule.getDanHao2(QString()); }, &r);
        std::printf("  getDanHao2 default rule, no index        %9.3f ms  -> %s\n", v, qPrintable(r));
    }

    t.restart();
    schema::createIndexes(db);
    std::printf("  (CREATE INDEX on 送货单号: %.0f ms)\n", ms(t.nsecsElapsed()));

    const QString fast = QStringLiteral(
        "SELECT max(orl_danhao_serial(送货单号, ?, ?, ?)) FROM T_开单_主信息 WHERE 送货单号 >= ? AND 送货单号 < ?");
    rule.getDanHao2(QString()); // registers the function for EXPLAIN
    std::printf("  plan: %s\n", qPrintable(plan(db, fast, {QStringLiteral("202412-"), QString(), 3,
                                                           QStringLiteral("202412-"), QStringLiteral("202412."),})));

    {
        const double v = median(7, [&] { return rule.getDanHao2(QString()); }, &r);
        std::printf("  getDanHao2 default rule, index           %9.3f ms  -> %s\n", v, qPrintable(r));
    }
    QString scanResult;
    const double scan = median(1,
                               [&] {
                                   return rule.getDanHao2Scan(QString(), [] {
                                       QCoreApplication::processEvents();
                                   });
                               },
                               &scanResult);
    std::printf("  full scan, yield per row (reference)     %9.3f ms  -> %s%s\n", scan, qPrintable(scanResult),
                scanResult == r ? "" : "  MISMATCH");

    setRule(db, cnRule);
    {
        const double v = median(7, [&] { return rule.getDanHao2(cn); }, &r);
        std::printf("  getDanHao2 [CN] rule, index              %9.3f ms  -> %s\n", v, qPrintable(r));
    }
    scanResult = rule.getDanHao2Scan(cn);
    std::printf("  [CN] full scan result                      %s%s\n", qPrintable(scanResult),
                scanResult == r ? "  (same)" : "  MISMATCH");
    {
        const double v = median(7, [&] { return rule.getDanHao2(QString()); }, &r);
        std::printf("  getDanHao2 [CN] rule, no customer        %9.3f ms  -> %s\n", v, qPrintable(r));
    }

    // A rule that begins with the serial has no head to seek by: the
    // numbers are sought by length. Its series holds a tenth of the notes;
    // with another 后缀 it holds none.
    setRule(db, QStringLiteral("[NUM][POST]"));
    for (const char* post : {"SS", "XX"}) {
        db.exec(QStringLiteral("UPDATE DT_单据参数 SET 参数值 = ? WHERE 参数名称 = '后缀'"), {QString::fromLatin1(post)});
        QString first;
        const double once = median(1, [&] { return rule.getDanHao2(QString()); }, &first);
        const double v = median(7, [&] { return rule.getDanHao2(QString()); }, &r);
        scanResult = rule.getDanHao2Scan(QString());
        std::printf("  getDanHao2 [NUM][POST], 后缀 %s          %9.3f ms  (first %.3f ms) -> %s%s  goal 5 ms: %s\n", post,
                    v, once, qPrintable(r), scanResult == r ? "" : "  MISMATCH", v <= 5 ? "met" : "MISSED");
    }
    db.close();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("getDanHao2 benchmark (times are medians; the full scan runs once)\n");
    runSize(dir.path(), 100000);
    runSize(dir.path(), 1000000);
    return 0;
}
