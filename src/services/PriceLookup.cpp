/*
 * Finds a product's unit price in one of three places, the price agreed with the customer, the
 * product record or the customer's last note, and returns it as text. In all three a missing row
 * gives "0". A Null throws for the agreed price but gives the empty text for the other two, which
 * share firstPrice. Database errors are not caught here and reach the caller.
 */
#include "services/PriceLookup.h"

#include "platform/db/Database.h"
#include "platform/text/VbNumber.h"
#include "services/TextServices.h"

#include <QMetaType>

namespace orl {

QString priceText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

QString plainPrice(const QString& text)
{
    return plainFigure(text).trimmed();
}

std::optional<double> textPriceValue(const QString& stored)
{
    const QString t = plainPrice(stored);
    // Checked before the conversion, so that "12kg" is refused as a whole instead of yielding a
    // number.
    if (!check_num(t))
        return std::nullopt;
    return vbVal(t);
}

QString getKeHuDanJia(Database& db, const QString& keHuBianMa, const QString& chanPinBianHao)
{
    const QList<QSqlRecord> rows = db.rows(QStringLiteral("SELECT * FROM DT_客户单价 WHERE 产品编号= ? AND 客户编码=?"),
                                           {chanPinBianHao, keHuBianMa});
    if (rows.isEmpty())
        return QStringLiteral("0");
    const QVariant v = rows.first().value(QStringLiteral("单价"));
    // Has to precede the text branch: a Null turns into the empty text there and would be reported
    // as a price that is not a number.
    if (v.isNull())
        throw DbError(QStringLiteral("无效使用 Null"));
    if (isNumberValue(v))
        return priceText(v);
    // Kept as text, typed before prices were checked: only a number counts.
    const QString stored = v.toString();
    if (!textPriceValue(stored))
        throw DbError(QStringLiteral("产品%1的客户单价“%2”不是数字，单价未填入，请在“设置单价”中改正")
                          .arg(chanPinBianHao, stored));
    // Returns the cleaned text and not the converted number, so a stored "12.50 " comes back as
    // "12.50" with its last zero.
    return plainPrice(stored);
}

namespace {

// The price in the first column of the first row: "0" when there is no row,
// the empty text for a Null price; a failing query throws.
QString firstPrice(Database& db, const QString& statement, const Params& params)
{
    const QList<QSqlRecord> rows = db.rows(statement, params);
    if (rows.isEmpty())
        return QStringLiteral("0");
    const QVariant v = rows.first().value(0);
    return v.isNull() ? QString() : priceText(v);
}

} // namespace

QString getChanPinDanJia(Database& db, const QString& chanPinBianHao)
{
    return firstPrice(db, QStringLiteral("select DT_产品档案.单价 from DT_产品档案 where 产品编号=?"),
                      {chanPinBianHao});
}

QString getLastDanJia(Database& db, const QString& keHuMingCheng, const QString& chanPinBianHao)
{
    // The order is that of text, where "9" ranks above "10". A note whose 单据状态 is Null is left out
    // too, because <> is not true for Null.
    return firstPrice(db,
                      QStringLiteral("select DV_统计基表.单价 from DV_统计基表 where 产品编号=? and 客户名称 = ? "
                                     "and 单据状态 <> ? order by 送货单号 desc limit 1"),
                      {chanPinBianHao, keHuMingCheng, QStringLiteral("已作废")});
}

} // namespace orl
