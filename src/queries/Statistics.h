#pragma once
#include "platform/db/BoundSql.h"

#include <QHash>
#include <QString>

namespace orl {

// The ten summary statistics over DV_统计基表: each a GROUP BY of the lines
// that meet the query conditions, with the four measures 总数量, 销售额,
// 成本额 and 利润额 as plain sums (numbers, rounded only where shown).
namespace statistics {

constexpr int kCount = 10;

// The result window's caption ("按客户(统计)", ...); empty outside 0..9.
QString caption(int index);
// select list + " FROM DV_统计基表" + where (where_stats) + group clause.
// No ordering: the groups come as the database gives them.
BoundSql query(int index, const BoundSql& where);
// Column name -> the DT_单据参数 format setting its numbers are shown in
// (总数量: 数量格式; the prices: 单价格式; the sums of money: 金额格式).
QHash<QString, QString> formatSettings();

} // namespace statistics
} // namespace orl
