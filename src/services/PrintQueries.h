#pragma once
#include <QString>

namespace orl {

// The SELECT that feeds a print template: note header joined to its lines,
// header 备注 as 单据备注 and 预备字段1..7 as 单据预备1..7. With prices it adds
// the header's 送货方式 and every line column; without prices it leaves out
// 送货方式 and the lines' 单价 and 金额. No WHERE and no ORDER BY: the text
// ends with blanks so callers append their own condition and order.
QString getDaYinSQL(bool withPrices);

// The same join for spreadsheet export; the spare header columns keep their
// names 预备字段1..7 (备注 is still 单据备注).
QString getEXCEL_SQL(bool withPrices);

// One note's rows in line order: the builders above followed by
// "where T_开单_主信息.送货单号 = ?" and "ORDER BY T_开单_明细.序号 ASC".
// The one parameter is the note number.
QString getDaYinSQLForNote(bool withPrices);
QString getEXCEL_SQLForNote(bool withPrices);

} // namespace orl
