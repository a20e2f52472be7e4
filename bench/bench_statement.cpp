// The account statement on the same business after 1, 5 and 10 years, and
// the note-list filter, each beside the barest means of the same work in the
// same run:
// - a year's statement for the largest customer (its last year), from
//   opening until painted (statement rows and totals), beside the statement
//   SQL stepped and a plain model filled with the same cells, in a plain
//   table view shown and painted;
// - the 分组带小合计 press (a fresh statement query laid out with subtotals),
//   beside the same;
// - a month's statement for one customer and the note list filtered by a
//   month, on the five-year file.
// Every figure is the median of 7 runs, with the first run beside it; the
// statement queries each press runs are counted. Each data size is measured
// in a process of its own (this program started again with --year N), so
// no size inherits another's warm-up: its first run is the first in its
// process.
#include "FiveYearData.h"
#include "notes/SongHuoDanList.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "queries/DuiZhangDan.h"
#include "queries/QueryConditions.h"
#include "queries/StatementStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

using namespace orl;

namespace {

constexpr int kRounds = 7;

// A plain model filled with the statement's cells as text, put in view
// (shown when it is not yet) and painted: the least a window can do to
// show the rows.
int plainFill(Database& db, const BoundSql& q, QTableView& view)
{
    auto* m = new QStandardItemModel(0, StatementStore::ColumnCount, &view);
    QSqlQuery s = run(db, q);
    int rows = 0;
    while (s.next()) {
        QList<QStandardItem*> items;
        for (int c = 0; c < StatementStore::ColumnCount; ++c)
            items << new QStandardItem(s.value(c).toString());
        m->appendRow(items);
        ++rows;
    }
    QAbstractItemModel* old = view.model();
    view.setModel(m);
    delete old;
    if (!view.isVisible()) {
        view.resize(1000, 620);
        view.show();
        if (!bench::waitExposed(view))
            std::exit(3);
    }
    view.viewport()->repaint();
    return rows;
}

// Statements that read the statement's join, counted per press.
int joins = 0;
int countJoins(unsigned, void*, void* p, void*)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
    if (sql && std::strstr(sql, "INNER JOIN T_开单_明细"))
        ++joins;
    return 0;
}

struct YearResult {
    bench::Sample open, subtotals;
    int lines = 0, loadQueries = 0, subtotalQueries = 0;
    QString customer, year;
    bench::FiveYearCounts counts;
};

YearResult measureYear(const bench::FiveYearShape& shape)
{
    YearResult r;
    QTemporaryDir dir;
    const QString source = bench::fiveYearDatabase(shape);
    if (source.isEmpty() || !QFile::copy(source, dir.filePath(QStringLiteral("db.mdb"))))
        std::exit(1);
    Database db(QStringLiteral("statement%1").arg(shape.years));
    if (!db.open(dir.filePath(QStringLiteral("db.mdb"))))
        std::exit(1);
    r.counts = bench::countRows(db);
    r.customer = db.scalar(QStringLiteral("SELECT 客户名称 FROM T_开单_主信息 GROUP BY 客户名称 "
                                          "ORDER BY count(*) DESC LIMIT 1"))
                     .toString();
    r.year = bench::lastYear(db);
    QueryConditions c;
    c.keHuMingCheng = r.customer;
    c.songHuoRiQiFrom = r.year + QStringLiteral("-01-01");
    c.songHuoRiQiTo = r.year + QStringLiteral("-12-31");
    const BoundSql where = where_statement(c);
    const BoundSql statement = StatementStore::statementQuery(where);
    sqlite3_trace_v2(db.nativeHandle(), SQLITE_TRACE_STMT, countJoins, nullptr);
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        {
            DuiZhangDan w(nullptr, &db);
            w.sql_where = where;
            joins = 0;
            w.load();
            w.show();
            if (!bench::waitExposed(w))
                std::exit(3);
            w.grid()->viewport()->repaint();
            r.open.figure.push_back(bench::ms(t));
            r.loadQueries = joins;

            joins = 0;
            t.restart();
            w.Command_Click(2);
            w.grid()->viewport()->repaint();
            r.subtotals.figure.push_back(bench::ms(t));
            r.subtotalQueries = joins;
        }
        // Bare: the one statement query read into a plain model and painted,
        // per press.
        t.restart();
        {
            QTableView view;
            r.lines = plainFill(db, statement, view);
            r.open.bare.push_back(bench::ms(t));
            t.restart();
            plainFill(db, statement, view);
            r.subtotals.bare.push_back(bench::ms(t));
        }
    }
    sqlite3_trace_v2(db.nativeHandle(), 0, nullptr, nullptr);
    db.close();
    return r;
}

QByteArray joined(const std::vector<double>& v)
{
    QByteArrayList out;
    for (double x : v)
        out << QByteArray::number(x, 'f', 4);
    return out.join(' ');
}

std::vector<double> parsed(const QByteArray& line)
{
    std::vector<double> v;
    for (const QByteArray& x : line.trimmed().split(' '))
        if (!x.isEmpty())
            v.push_back(x.toDouble());
    return v;
}

bench::FiveYearShape shapeOf(int years)
{
    return years == 1 ? bench::FiveYearShape::oneYear()
                      : years == 10 ? bench::FiveYearShape::tenYears() : bench::FiveYearShape();
}

// Child: one data size measured in this fresh process, written to stdout.
int yearChild(int argc, char** argv, int years)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    const YearResult r = measureYear(shapeOf(years));
    std::printf("%lld %lld %d %d %d\n%s\n%s\n%s\n%s\n%s\n%s\n", r.counts.notes, r.counts.lines, r.lines,
                r.loadQueries, r.subtotalQueries, r.customer.toUtf8().toBase64().constData(),
                qPrintable(r.year), joined(r.open.figure).constData(), joined(r.open.bare).constData(),
                joined(r.subtotals.figure).constData(), joined(r.subtotals.bare).constData());
    return 0;
}

YearResult yearInOwnProcess(int years)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--year"), QString::number(years)});
    p.waitForFinished(-1);
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    if (p.exitCode() != 0 || lines.size() < 7) {
        std::fprintf(stderr, "the %d-year run failed (%d)\n", years, p.exitCode());
        std::exit(2);
    }
    YearResult r;
    const QList<QByteArray> head = lines[0].split(' ');
    r.counts.notes = head.value(0).toLongLong();
    r.counts.lines = head.value(1).toLongLong();
    r.lines = head.value(2).toInt();
    r.loadQueries = head.value(3).toInt();
    r.subtotalQueries = head.value(4).toInt();
    r.customer = QString::fromUtf8(QByteArray::fromBase64(lines[1]));
    r.year = QString::fromUtf8(lines[2]);
    r.open.figure = parsed(lines[3]);
    r.open.bare = parsed(lines[4]);
    r.subtotals.figure = parsed(lines[5]);
    r.subtotals.bare = parsed(lines[6]);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--year")
        return yearChild(1, argv, atoi(argv[2]));

    bench::FiveYearProgram program(argc, argv);
    if (!program.isOpen())
        return 1;
    Database& db = program.db();

    // Each size in a process of its own, the program's own process idle;
    // the cached files are built here first, not in the measuring process.
    for (int years : {1, 10})
        if (bench::fiveYearDatabase(shapeOf(years)).isEmpty())
            return 1;
    const YearResult one = yearInOwnProcess(1);
    const YearResult five = yearInOwnProcess(5);
    const YearResult ten = yearInOwnProcess(10);

    const QString largest = five.customer;
    const QString lastYear = bench::lastYear(db);
    QueryConditions month;
    month.keHuMingCheng = largest;
    month.songHuoRiQiFrom = lastYear + QStringLiteral("-06-01");
    month.songHuoRiQiTo = lastYear + QStringLiteral("-06-30");
    QueryConditions filter;
    filter.songHuoRiQiFrom = month.songHuoRiQiFrom;
    filter.songHuoRiQiTo = month.songHuoRiQiTo;
    const BoundSql monthWhere = where_statement(month);
    const BoundSql filterSql = filter_sql(filter);
    bench::Bare bareFilter(db, filterSql.sql);

    bench::Sample monthS, filterS;
    int monthRows = 0, filterRows = 0;
    SongHuoDanList list;
    list.show();
    if (!bench::waitExposed(list))
        return 3;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        {
            DuiZhangDan w;
            w.sql_where = monthWhere;
            w.load();
            w.show();
            if (!bench::waitExposed(w))
                return 3;
            w.grid()->viewport()->repaint();
            monthS.figure.push_back(bench::ms(t));
            monthRows = w.model()->rowCount();
        }
        t.restart();
        {
            QTableView view;
            if (plainFill(db, StatementStore::statementQuery(monthWhere), view) != monthRows)
                return 2;
        }
        monthS.bare.push_back(bench::ms(t));

        t.restart();
        list.loadData(filterSql);
        list.grid()->viewport()->repaint();
        filterS.figure.push_back(bench::ms(t));
        filterRows = list.grid()->rowCount();
        t.restart();
        const int all = bareFilter.run(bench::texts(filterSql.params));
        filterS.bare.push_back(bench::ms(t));
        if (all < filterRows)
            return 2;
    }

    for (const YearResult* r : {&one, &five, &ten})
        std::printf("%lld notes, %lld lines: largest customer %s, year %s: %d lines; statement queries per press: "
                    "open %d, 分组带小合计 %d\n",
                    r->counts.notes, r->counts.lines, qPrintable(r->customer), qPrintable(r->year), r->lines,
                    r->loadQueries, r->subtotalQueries);
    std::printf("each size measured in a fresh process of its own (first run = first in that process)\n");
    std::printf("five-year file: June %s for that customer %d lines; filter of June lists %d notes (first block); "
                "journal_mode=%s; median of %d runs, first run below each\n",
                qPrintable(lastYear), monthRows, filterRows, qPrintable(bench::journalMode(db)), kRounds);
    bench::printTableHead("year statement, largest customer (bare: the statement SQL into a plain model, painted)");
    one.open.print("1 year: open until painted", 20);
    five.open.print("5 years: open until painted", 20);
    ten.open.print("10 years: open until painted", 20);
    one.subtotals.print("1 year: 分组带小合计 press until painted", 20);
    five.subtotals.print("5 years: 分组带小合计 press until painted", 20);
    ten.subtotals.print("10 years: 分组带小合计 press until painted", 20);
    const double growth = bench::median(ten.open.figure) / bench::median(one.open.figure);
    std::printf("  10 years / 1 year (open): %.2f  goal 1.20: %s\n", growth, growth <= 1.2 ? "met" : "MISSED");
    bench::printTableHead("month statement and filter, five years");
    monthS.print("month statement, one customer, until painted", 50);
    filterS.print("note list filtered by a month, until painted", 0);
    return 0;
}
