/*
 * Keeps the prices agreed per product and customer, one row for each pair of 产品编号 and 客户编码. A
 * typed price first passes through keptPrice, which normalises it or throws, and only then do add
 * and update open a transaction, look for a clash with exists() and write. Expected outcomes such
 * as a duplicate or a vanished row come back as a Save value, while a refused price is thrown as
 * DbError.
 */
#include "masterdata/KeHuDanJiaStore.h"

#include "masterdata/ChanPinStore.h"
#include "platform/db/Database.h"
#include "platform/text/NumberFormat.h"
#include "services/PriceLookup.h"

namespace orl {

using masterdata::trimBlanks;

std::optional<QString> customerPriceProblem(const QString& typed)
{
    const QString price = plainPrice(typed);
    if (price.isEmpty())
        return QStringLiteral("单价不能为空，请输入数字");
    const std::optional<double> value = textPriceValue(price);
    if (!value)
        return QStringLiteral("单价“%1”不是数字，请输入数字（如12.5）").arg(price);
    // Tested before the digit rule, so a price with an overlong integer part is reported as too
    // large and not as having too many digits.
    if (!noteFigureFits(*value))
        return QStringLiteral("单价“%1”太大：%2，请重新输入").arg(price, noteFigureTooLargeText(QStringLiteral("单价")));
    // A line takes the price as a number: digits it cannot hold would be
    // rounded there, so the price is refused as a product's is.
    return priceProblem(QStringLiteral("单价"), price);
}

namespace {

// The price as kept: plain figures, or the write throws with the reason.
QString keptPrice(const QString& danJia)
{
    if (const auto why = customerPriceProblem(danJia))
        throw DbError(*why);
    return plainPrice(danJia);
}

} // namespace

BoundSql KeHuDanJiaStore::listQuery(const QString& chanPinBianHao)
{
    return {QStringLiteral("SELECT DT_客户单价.产品编号, DT_客户单价.客户编码, DT_客户档案.客户名称, "
                           "DT_客户单价.单价, DT_客户单价.备注 FROM DT_客户单价 INNER JOIN DT_客户档案 "
                           "ON DT_客户单价.客户编码 = DT_客户档案.客户编码 WHERE DT_客户单价.产品编号 = ? "
                           "ORDER BY DT_客户档案.编号"),
            {trimBlanks(chanPinBianHao)}};
}

bool KeHuDanJiaStore::exists(const QString& chanPinBianHao, const QString& keHuBianMa)
{
    // The query selects a constant, so the result is a valid value exactly when a row matches.
    return m_db
        .scalar(QStringLiteral("SELECT 1 FROM DT_客户单价 WHERE 客户编码 = ? AND 产品编号 = ?"),
                {trimBlanks(keHuBianMa), trimBlanks(chanPinBianHao)})
        .isValid();
}

KeHuDanJiaStore::Save KeHuDanJiaStore::add(const QString& chanPinBianHao, const QString& keHuBianMa,
                                           const QString& danJia, const QString& beiZhu)
{
    // Runs before the transaction opens, so a refused price throws without touching the database.
    const QString price = keptPrice(danJia);
    Transaction tx(m_db);
    if (exists(chanPinBianHao, keHuBianMa))
        return Save::Duplicate;
    m_db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价, 备注) VALUES (?, ?, ?, ?)"),
              {trimBlanks(chanPinBianHao), trimBlanks(keHuBianMa), price, trimBlanks(beiZhu)});
    tx.commit();
    return Save::Done;
}

KeHuDanJiaStore::Save KeHuDanJiaStore::update(const QString& chanPinBianHao, const QString& openedKeHuBianMa,
                                              const QString& keHuBianMa, const std::optional<QString>& danJia,
                                              const QString& beiZhu)
{
    const std::optional<QString> price = danJia ? std::optional(keptPrice(*danJia)) : std::nullopt;
    Transaction tx(m_db);
    const QString opened = trimBlanks(openedKeHuBianMa);
    const QString code = trimBlanks(keHuBianMa);
    // A code that differs from the opened one only in case, such as "a01" changed to "A01", skips
    // the check. Where the database ignores case, exists() would find the very row being edited
    // and report it as a duplicate.
    if (code.compare(opened, Qt::CaseInsensitive) != 0 && exists(chanPinBianHao, code))
        return Save::Duplicate;
    // Without a new price the second statement leaves 单价 out, so a stored price that today's rules
    // would refuse does not block a change of the code or remark. Both statements look the row up
    // by the opened code, not the new one.
    const int changed =
        price ? m_db.exec(QStringLiteral("UPDATE DT_客户单价 SET 客户编码 = ?, 单价 = ?, 备注 = ? "
                                          "WHERE 产品编号 = ? AND 客户编码 = ?"),
                           {code, *price, trimBlanks(beiZhu), trimBlanks(chanPinBianHao), opened})
               : m_db.exec(QStringLiteral("UPDATE DT_客户单价 SET 客户编码 = ?, 备注 = ? "
                                          "WHERE 产品编号 = ? AND 客户编码 = ?"),
                           {code, trimBlanks(beiZhu), trimBlanks(chanPinBianHao), opened});
    if (changed == 0)
        return Save::Missing;
    tx.commit();
    return Save::Done;
}

int KeHuDanJiaStore::remove(const QString& chanPinBianHao, const QString& keHuBianMa)
{
    return m_db.exec(QStringLiteral("DELETE FROM DT_客户单价 WHERE 产品编号 = ? AND 客户编码 = ?"),
                     {chanPinBianHao, keHuBianMa});
}

} // namespace orl
