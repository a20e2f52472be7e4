/*
 * Assembles the SELECT texts for printing and exporting delivery notes from shared pieces: header
 * columns, spare header columns, line columns and the join. The print and export forms differ only
 * in the aliases of the spare columns. No query is run here; the ForNote variants add a condition
 * whose one placeholder the caller binds.
 */
#include "services/PrintQueries.h"

namespace orl {

namespace {

// Ends in a comma, so further columns must follow it.
const QString kHeaderCommon = QStringLiteral(
    "SELECT T_开单_主信息.制单人, T_开单_主信息.送货日期, T_开单_主信息.送货车号, T_开单_主信息.联系人, "
    "T_开单_主信息.联系电话, T_开单_主信息.客户名称, T_开单_主信息.客户地址, T_开单_主信息.业务员, "
    "T_开单_主信息.付款方式, T_开单_主信息.合同号码, T_开单_主信息.备注 AS 单据备注,");

const QString kLinesWithPrices = QStringLiteral(" T_开单_明细.*");
// Columns are listed by name to leave out 单价 and 金额. A column added to T_开单_明细 appears in the
// priced query by itself but must be added here by hand.
const QString kLinesWithoutPrices = QStringLiteral(
    "T_开单_明细.序号,T_开单_明细.送货单号,T_开单_明细.产品编号,T_开单_明细.产品名称,T_开单_明细.规格,"
    "T_开单_明细.单位,T_开单_明细.数量,T_开单_明细.备注,T_开单_明细.成本价,T_开单_明细.产品类别,"
    "T_开单_明细.折扣,T_开单_明细.颜色,T_开单_明细.备用字段1,T_开单_明细.备用字段2,T_开单_明细.备用字段3,"
    "T_开单_明细.备用字段4,T_开单_明细.备用字段5,T_开单_明细.备用字段6,T_开单_明细.备用字段7");

// The inner join repeats the header values on every line row, and a note without lines gives no
// row. The outer blanks keep the neighbouring pieces apart.
const QString kFrom = QStringLiteral(
    "  FROM T_开单_明细 INNER JOIN T_开单_主信息 ON T_开单_明细.送货单号=T_开单_主信息.送货单号  ");

const QString kOneNote = QStringLiteral(" where T_开单_主信息.送货单号 = ? ORDER BY T_开单_明细.序号 ASC");

} // namespace

QString getDaYinSQL(bool withPrices)
{
    const QString p1 = kHeaderCommon + QStringLiteral(
        "T_开单_主信息.预备字段1 as 单据预备1,T_开单_主信息.预备字段2 as 单据预备2,"
        "T_开单_主信息.预备字段3 as 单据预备3,T_开单_主信息.预备字段4 as 单据预备4,");
    const QString p2 = QStringLiteral(
        "T_开单_主信息.预备字段5 as 单据预备5,T_开单_主信息.预备字段6 as 单据预备6,"
        "T_开单_主信息.预备字段7 as 单据预备7,")
        + (withPrices ? QStringLiteral("T_开单_主信息.送货方式,") : QString());
    return p1 + p2 + (withPrices ? kLinesWithPrices : kLinesWithoutPrices) + kFrom;
}

QString getEXCEL_SQL(bool withPrices)
{
    const QString p1 = kHeaderCommon + QStringLiteral(
        "T_开单_主信息.预备字段1,T_开单_主信息.预备字段2,T_开单_主信息.预备字段3,T_开单_主信息.预备字段4,");
    const QString p2 = QStringLiteral("T_开单_主信息.预备字段5,T_开单_主信息.预备字段6,T_开单_主信息.预备字段7,")
        + (withPrices ? QStringLiteral("T_开单_主信息.送货方式,") : QString());
    return p1 + p2 + (withPrices ? kLinesWithPrices : kLinesWithoutPrices) + kFrom;
}

QString getDaYinSQLForNote(bool withPrices)
{
    return getDaYinSQL(withPrices) + kOneNote;
}

QString getEXCEL_SQLForNote(bool withPrices)
{
    return getEXCEL_SQL(withPrices) + kOneNote;
}

} // namespace orl
