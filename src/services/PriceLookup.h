#pragma once
#include <QString>
#include <QVariant>
#include <optional>

namespace orl {
class Database;

// A price as typed or kept as text, read as the plain figure it stands for:
// full-width digits, point and signs and every Unicode blank as their plain
// forms (plainFigure), blanks at both ends removed. "１２３" -> "123".
QString plainPrice(const QString& text);

// The number a price kept as text (DT_客户单价.单价) stands for: plainPrice
// read by check_num's rule. nullopt when it is no number: the empty text,
// "面议", "1,234.5" (no grouping is read), "&H10", "1 2", "12kg".
std::optional<double> textPriceValue(const QString& stored);

// The unit price agreed with a customer (DT_客户单价, by 客户编码 and
// 产品编号) as plain number text ("12.5", "123" for a stored "１２３"); "0"
// when none is agreed. A failing query throws DbError, and so does a Null
// price (text "无效使用 Null") and a stored price that is no number (named
// in the text, never read as 0 or as its leading digits): the caller shows
// it as the system's error message of getKeHuDanJia.
QString getKeHuDanJia(Database& db, const QString& keHuBianMa, const QString& chanPinBianHao);
// A stored price as plain text: numbers with up to 15 significant digits and
// a point (no binary noise), texts as stored.
QString priceText(const QVariant& v);

// The general price of a product (DT_产品档案.单价 by 产品编号) as plain
// number text; "0" when no product has the code, the empty text for a Null
// price. A failing query throws DbError: a price that could not be read is
// said, never shown as 0.
QString getChanPinDanJia(Database& db, const QString& chanPinBianHao);

// The unit price of the product on the customer's (matched by name) note with
// the greatest 送货单号 in text order, voided notes left out; "0" when none,
// the empty text for a Null price. A failing query throws DbError.
QString getLastDanJia(Database& db, const QString& keHuMingCheng, const QString& chanPinBianHao);

} // namespace orl
