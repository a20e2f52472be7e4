// Prints how long getDanHao2 takes for every shape of rule - a head of date
// parts, of a customer code, of a fixed prefix; the serial inside, first,
// alone; no serial - on the five-year data (200,000 notes numbered
// "yyyyMM-NNN") and on 1,000,000 notes of several series. Beside each: the
// bare statement of the same work, SELECT max(length(送货单号)) over the same
// candidates (the range of the head, or every number read from the index of
// 送货单号), stepped on SQLite directly, in the same run. Medians of 7 runs
// and the first run; goal 20 ms at 200,000 notes.

#include "FiveYearData.h"
#include "platform/db/Database.h"
#include "services/DanHaoRule.h"
#include "services/MainModule.h"
#include "updater/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

using namespace orl;
using namespace orl::bench;

namespace {

// Times the next-number lookup on two databases in turn, one opened ready-made and one filled
// here. For each rule the settings row is rewritten first and then read back into a layout; that
// one layout decides both the range of the bare statement and the plan that is printed. The fixed
// day lies in the last of the 60 months that fill writes, so rules with year and month meet
// existing numbers.
const QDate kToday(2024, 12, 15);
constexpr int kRuns = 7;
constexpr double kGoalMs = 20.0;

struct Shape {
    const char* name;
    const char* rule;
    const char* customer;
};

const Shape kShapes[] = {
    {"[YYYY][MM][LINK][NUM] (head: date)", "[YYYY][MM][LINK][NUM]", ""},
    {"[CN][LINK][YYYY][MM][NUM] (head: customer)", "[CN][LINK][YYYY][MM][NUM]", "C0123"},
    {"[PRE][NUM] (head: prefix)", "[PRE][NUM]", ""},
    {"[YYYY][NUM][POST] (serial inside)", "[YYYY][NUM][POST]", ""},
    {"[NUM][POST] (serial first)", "[NUM][POST]", ""},
    {"[NUM] (serial alone)", "[NUM]", ""},
    {"[YYYY][MM] (no serial)", "[YYYY][MM]", ""},
};

// 1,000,000 notes over 60 months: 20 % "C0123-yyyyMMNNN" for 500 customers,
// 10 % "NNNSS", 10 % "KDNNNNN", the rest "yyyyMM-NNN".
void fill(Database& db, int count)
{
    sqlite3* h = db.nativeHandle();
    // One transaction holds all the inserts; without it SQLite would commit every row on its own,
    // which takes far longer for a million rows.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO T_开单_主信息 (送货单号, 单据状态) VALUES (?, '已打印')", -1, &st, nullptr);
    constexpr int kMonths = 60, kCustomers = 500;
    // customerSerial is a month by customer table laid flat, 60 * 500 = 30,000 counters; month 2,
    // customer 7 is slot 2 * 500 + 7 = 1007.
    std::vector<int> monthSerial(kMonths, 0), customerSerial(size_t(kMonths) * kCustomers, 0);
    QRandomGenerator rng(42);
    int ss = 0, kd = 0;
    for (int i = 0; i < count; ++i) {
        // Spreads the rows evenly and in month order: of 1,000,000 rows, i = 500,000 gives month
        // 30 (202207) and the last row gives 59 (202412). As i stays below count, m stays below
        // kMonths.
        const int m = int(qint64(i) * kMonths / count);
        const QString month = QDate(2020, 1, 1).addMonths(m).toString(QStringLiteral("yyyyMM"));
        QString number;
        const quint32 pick = rng.bounded(10);
        if (pick < 2) {
            const int c = int(rng.bounded(kCustomers));
            number = QStringLiteral("C%1-").arg(c, 4, 10, QLatin1Char('0')) + month
                     + QString::number(++customerSerial[size_t(m) * kCustomers + size_t(c)])
                           .rightJustified(3, QLatin1Char('0'));
        } else if (pick == 2) {
            // ss runs on over all months, and rightJustified pads but does not cut, so the serial
            // outgrows its three digits: after 999SS comes 1000SS.
            number = QString::number(++ss).rightJustified(3, QLatin1Char('0')) + QStringLiteral("SS");
        } else if (pick == 3) {
            number = QStringLiteral("KD") + QString::number(++kd).rightJustified(5, QLatin1Char('0'));
        } else {
            // Of some 16,667 rows a month about 10,000 come here, so the serial passes 999 and
            // numbers with one head differ in length: 202412-999 and 202412-1000, of which plain
            // text order would put the 999 last.
            number = month + QLatin1Char('-') + QString::number(++monthSerial[size_t(m)]).rightJustified(3, QLatin1Char('0'));
        }
        const QByteArray n = number.toUtf8();
        // A reset does not clear the binding, so it outlives n, which dies at the end of this
        // pass; SQLITE_TRANSIENT makes SQLite keep its own copy.
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void setSetting(Database& db, const QString& name, const QString& value)
{
    db.exec(QStringLiteral("UPDATE DT_单据参数 SET 参数值 = ? WHERE 参数名称 = ?"), {value, name});
}

QString plan(Database& db, const QString& sql, const Params& params)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
        out << r.value(QStringLiteral("detail")).toString();
    return out.join(QStringLiteral("; "));
}

void runShapes(Database& db, const char* title, bool withGoal)
{
    // As `update` leaves an older database: the numbering's indexes only.
    schema::createIndexes(db);
    // These values fit the series that fill writes, so [PRE] meets the KD numbers and [POST] the
    // SS numbers.
    setSetting(db, QStringLiteral("前缀"), QStringLiteral("KD"));
    setSetting(db, QStringLiteral("后缀"), QStringLiteral("SS"));
    setSetting(db, QStringLiteral("连接符"), QStringLiteral("-"));
    setSetting(db, QStringLiteral("起始编号"), QStringLiteral("001"));
    const qint64 notes = db.scalar(QStringLiteral("SELECT count(*) FROM T_开单_主信息")).toLongLong();
    std::printf("\n== %s: %lld notes; today %s; load: ", title, notes, qPrintable(kToday.toString(Qt::ISODate)));
    // uptime writes to the same output from its own process; without the flush, the text before it
    // could appear after its line.
    std::fflush(stdout);
    std::system("uptime");
    printTableHead("getDanHao2 (median of 7) beside SELECT max(length(送货单号)) over the same candidates");
    DanHaoRule rule(db, [] { return kToday; });
    for (const Shape& s : kShapes) {
        setSetting(db, QStringLiteral("组合规则"), QString::fromUtf8(s.rule));
        const QString customer = QString::fromUtf8(s.customer);
        const auto settings = rule.readSettings();
        const DanHaoLayout l = DanHaoRule::layout(*settings, customer, kToday);
        // The bare statement: the candidates' numbers read, a max taken.
        QString bareSql = QStringLiteral("SELECT max(length(送货单号)) FROM T_开单_主信息");
        QStringList bareParams;
        if (l.hasSerial && !l.head.isEmpty()) {
            // U+10FFFF is the highest code point, so in byte order the head plus this character
            // lies above the numbers that continue the head with ordinary characters: for the head
            // 202412- the range takes in 202412-1000 and leaves out 202501-001.
            const char32_t top = 0x10FFFF;
            bareSql += QStringLiteral(" WHERE 送货单号 >= ? AND 送货单号 < ?");
            bareParams << l.head << l.head + QString::fromUcs4(&top, 1);
        }
        Bare bare(db, bareSql);
        std::vector<double> figure, bareMs;
        QString result;
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            // The two sides take turns within one pass, so a change in machine load or cache state
            // touches both.
            result = rule.getDanHao2(customer);
            figure.push_back(ms(t));
            t.restart();
            if (l.hasSerial)
                bare.run(bareParams);
            // A rule without a serial records 0, which gives median and front a value to work on.
            bareMs.push_back(l.hasSerial ? ms(t) : 0.0);
        }
        printRow(s.name, median(figure), median(bareMs), withGoal ? kGoalMs : 0);
        printRow("  (first run)", figure.front(), bareMs.front(), 0);
        std::printf("  %-52s -> %s\n", "  next number", qPrintable(result));
        if (l.hasSerial) {
            // The range bounds follow head, tail and width, under the same condition on the head
            // as in the bare statement; the order must agree with the placeholders of serialQuery.
            Params p{l.head, l.tail, l.width()};
            if (!l.head.isEmpty()) {
                const char32_t top = 0x10FFFF;
                p << l.head << l.head + QString::fromUcs4(&top, 1);
            }
            std::printf("  %-52s    %s\n", "  plan", qPrintable(plan(db, DanHaoRule::serialQuery(l), p)));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("getDanHao2 benchmark: every rule shape, figure and bare in the same run\n");
    {
        QTemporaryDir dir;
        if (!openFiveYearProgramDatabase(dir))
            return 1;
        runShapes(conn(), "five-year data", true);
        conn().close();
    }
    {
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(QStringLiteral("million.mdb"));
        QString error;
        if (!schema::createFreshDatabase(file, &error)) {
            std::printf("cannot create database: %s\n", qPrintable(error));
            return 1;
        }
        Database db(QStringLiteral("million"));
        // SQL functions in SQLite belong to one connection, so this database has the rule's
        // function registered for itself.
        if (!db.open(file, &error) || !DanHaoRule::registerSqlFunction(db, &error)) {
            std::printf("cannot open database: %s\n", qPrintable(error));
            return 1;
        }
        QElapsedTimer t;
        t.start();
        fill(db, 1000000);
        std::printf("\n(1,000,000 notes filled in %.0f ms)\n", ms(t));
        runShapes(db, "1,000,000 notes", false);
        db.close();
    }
    return 0;
}
