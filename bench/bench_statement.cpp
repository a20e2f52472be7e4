// The account statement and the note-list filter on the five-year database,
// each beside the bare SQL of the same query in the same run (prepared once,
// stepped to its end, every column of every row read):
// - a month's statement for one customer, from opening until painted;
// - a year's statement for the largest customer, loaded, laid out with
//   subtotals and painted, beside the bare statement and totals queries plus
//   a plain model filled with the same cells;
// - the note list filtered by a month, until painted.
#include "FiveYearData.h"
#include "notes/SongHuoDanList.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "queries/DuiZhangDan.h"
#include "queries/QueryConditions.h"
#include "queries/StatementStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>

using namespace orl;

namespace {

// A plain model filled with the statement's cells as text: the least a
// window can do to show the rows.
int plainFill(Database& db, const BoundSql& q)
{
    QStandardItemModel m(0, StatementStore::ColumnCount);
    QSqlQuery s = run(db, q);
    int rows = 0;
    while (s.next()) {
        QList<QStandardItem*> items;
        for (int c = 0; c < StatementStore::ColumnCount; ++c)
            items << new QStandardItem(s.value(c).toString());
        m.appendRow(items);
        ++rows;
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    bench::FiveYearProgram program(argc, argv);
    if (!program.isOpen())
        return 1;
    Database& db = program.db();
    const bench::FiveYearCounts& n = program.counts();

    const QString largest =
        db.scalar(QStringLiteral("SELECT 客户名称 FROM T_开单_主信息 GROUP BY 客户名称 ORDER BY count(*) DESC LIMIT 1"))
            .toString();
    const QString lastYear = bench::lastYear(db);
    QueryConditions month;
    month.keHuMingCheng = largest;
    month.songHuoRiQiFrom = lastYear + QStringLiteral("-06-01");
    month.songHuoRiQiTo = lastYear + QStringLiteral("-06-30");
    QueryConditions year = month;
    year.songHuoRiQiFrom = lastYear + QStringLiteral("-01-01");
    year.songHuoRiQiTo = lastYear + QStringLiteral("-12-31");
    QueryConditions filter;
    filter.songHuoRiQiFrom = month.songHuoRiQiFrom;
    filter.songHuoRiQiTo = month.songHuoRiQiTo;

    const BoundSql monthWhere = where_statement(month), yearWhere = where_statement(year);
    const BoundSql filterSql = filter_sql(filter);
    bench::Bare bareMonth(db, StatementStore::statementQuery(monthWhere).sql);
    bench::Bare bareMonthTotals(db, StatementStore::totalsQuery(monthWhere).sql);
    bench::Bare bareYear(db, StatementStore::statementQuery(yearWhere).sql);
    bench::Bare bareYearTotals(db, StatementStore::totalsQuery(yearWhere).sql);
    bench::Bare bareFilter(db, filterSql.sql);

    const int rounds = 7;
    std::vector<double> monthMs, monthBare, yearMs, yearBare, filterMs, filterBare;
    int monthRows = 0, yearRows = 0, yearLines = 0, filterRows = 0, bareCheck = 0;
    SongHuoDanList list;
    list.show();
    if (!bench::waitExposed(list))
        return 3;
    for (int round = 0; round < rounds; ++round) {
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
            monthMs.push_back(bench::ms(t));
            monthRows = w.model()->rowCount();
        }
        t.restart();
        bareCheck = bareMonth.run(bench::texts(monthWhere.params));
        bareMonthTotals.run(bench::texts(monthWhere.params));
        monthBare.push_back(bench::ms(t));
        if (bareCheck != monthRows)
            return 2;

        t.restart();
        {
            DuiZhangDan w;
            w.sql_where = yearWhere;
            w.load();
            w.show();
            if (!bench::waitExposed(w))
                return 3;
            w.Command_Click(2);
            w.grid()->viewport()->repaint();
            yearMs.push_back(bench::ms(t));
            yearRows = w.model()->rowCount();
        }
        // The window reads the statement twice (its load, then the subtotal
        // layout's fresh query) and the totals once.
        t.restart();
        yearLines = bareYear.run(bench::texts(yearWhere.params));
        bareYear.run(bench::texts(yearWhere.params));
        bareYearTotals.run(bench::texts(yearWhere.params));
        plainFill(db, StatementStore::statementQuery(yearWhere));
        yearBare.push_back(bench::ms(t));

        t.restart();
        list.loadData(filterSql);
        list.grid()->viewport()->repaint();
        filterMs.push_back(bench::ms(t));
        filterRows = list.grid()->rowCount();
        t.restart();
        const int all = bareFilter.run(bench::texts(filterSql.params));
        filterBare.push_back(bench::ms(t));
        if (all < filterRows)
            return 2;
    }

    std::printf("five-year database: %lld notes, %lld lines, %lld customers; journal_mode=%s\n", n.notes, n.lines,
                n.customers, qPrintable(bench::journalMode(db)));
    std::printf("largest customer %s: June %s %d lines; year %s %d lines (%d rows with subtotals); "
                "filter of June lists %d notes (first block); median of %d\n",
                qPrintable(largest), qPrintable(lastYear), monthRows, qPrintable(lastYear), yearLines, yearRows,
                filterRows, rounds);
    bench::printTableHead("statement and filter (bare: the same SQL stepped through SQLite)");
    bench::printRow("month statement, one customer, until painted", bench::median(monthMs), bench::median(monthBare), 50);
    bench::printRow("year statement, largest customer, subtotals", bench::median(yearMs), bench::median(yearBare), 1000);
    bench::printRow("note list filtered by a month, until painted", bench::median(filterMs), bench::median(filterBare),
                    0);
    return 0;
}
