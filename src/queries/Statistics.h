#pragma once
#include "platform/db/BoundSql.h"
#include "platform/grid/GridRows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orl {
class Database;

// The ten summary statistics over DV_统计基表: each a GROUP BY of the lines
// that meet the query conditions, with the four measures 总数量, 销售额,
// 成本额 and 利润额. The sums are the query's values, not the note's number
// formats: 总数量 and 销售额 as summed, 成本额 and 利润额 as currency values
// (four decimals).
namespace statistics {

constexpr int kCount = 10;

// The result window's caption ("按客户(统计)", ...); empty outside 0..9.
QString caption(int index);
// select list + " FROM DV_统计基表" + where (where_stats) + group clause.
// No ordering: the groups come as the database gives them.
BoundSql query(int index, const BoundSql& where);
// The rows of a statistic's query. Numbers are the query's values cut to 15
// significant digits (formatStored: 0.1 + 0.2 is 0.3, not 0.30000000000000004),
// so the list shows and the export writes the same number; 成本额 and 利润额
// are rounded to four decimals, half away from zero. Throws DbError.
struct Result {
    QStringList columns;
    GridRows rows;
};
Result run(Database& db, const BoundSql& sql);

// A currency value: rounded to four decimals, half away from zero.
double currency(double value);

} // namespace statistics
} // namespace orl
