#include "services/PriceLookup.h"

#include "platform/db/Database.h"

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

QString getKeHuDanJia(Database& db, const QString& keHuBianMa, const QString& chanPinBianHao)
{
    const QList<QSqlRecord> rows = db.rows(QStringLiteral("SELECT * FROM DT_客户单价 WHERE 产品编号= ? AND 客户编码=?"),
                                           {chanPinBianHao, keHuBianMa});
    if (rows.isEmpty())
        return QStringLiteral("0");
    const QVariant v = rows.first().value(QStringLiteral("单价"));
    if (v.isNull())
        throw DbError(QStringLiteral("无效使用 Null"));
    return priceText(v);
}

namespace {

// The price in the first column of the first row: "0" when there is no row,
// the empty text for a Null price or a failing query.
QString firstPrice(Database& db, const QString& statement, const Params& params)
{
    try {
        const QList<QSqlRecord> rows = db.rows(statement, params);
        if (rows.isEmpty())
            return QStringLiteral("0");
        const QVariant v = rows.first().value(0);
        return v.isNull() ? QString() : priceText(v);
    } catch (const DbError&) {
        // A price is a proposal the operator sees and may type over: none
        // is proposed (documented above) rather than a wrong one.
        return QString();
    }
}

} // namespace

QString getChanPinDanJia(Database& db, const QString& chanPinBianHao)
{
    return firstPrice(db, QStringLiteral("select DT_产品档案.单价 from DT_产品档案 where 产品编号=?"),
                      {chanPinBianHao});
}

QString getLastDanJia(Database& db, const QString& keHuMingCheng, const QString& chanPinBianHao)
{
    return firstPrice(db,
                      QStringLiteral("select DV_统计基表.单价 from DV_统计基表 where 产品编号=? and 客户名称 = ? "
                                     "and 单据状态 <> ? order by 送货单号 desc limit 1"),
                      {chanPinBianHao, keHuMingCheng, QStringLiteral("已作废")});
}

} // namespace orl
