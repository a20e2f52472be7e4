#include "masterdata/KeHuDanJiaStore.h"

#include "masterdata/ChanPinStore.h"
#include "platform/db/Database.h"

namespace orl {

using masterdata::trimBlanks;

namespace {

// A price that is a number is stored only as typed (priceProblem).
void checkPrice(const QString& danJia)
{
    if (const auto why = priceProblem(QStringLiteral("单价"), danJia))
        throw DbError(*why);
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
    return m_db
        .scalar(QStringLiteral("SELECT 1 FROM DT_客户单价 WHERE 客户编码 = ? AND 产品编号 = ?"),
                {trimBlanks(keHuBianMa), trimBlanks(chanPinBianHao)})
        .isValid();
}

KeHuDanJiaStore::Save KeHuDanJiaStore::add(const QString& chanPinBianHao, const QString& keHuBianMa,
                                           const QString& danJia, const QString& beiZhu)
{
    checkPrice(danJia);
    Transaction tx(m_db);
    if (exists(chanPinBianHao, keHuBianMa))
        return Save::Duplicate;
    m_db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价, 备注) VALUES (?, ?, ?, ?)"),
              {trimBlanks(chanPinBianHao), trimBlanks(keHuBianMa), trimBlanks(danJia), trimBlanks(beiZhu)});
    tx.commit();
    return Save::Done;
}

KeHuDanJiaStore::Save KeHuDanJiaStore::update(const QString& chanPinBianHao, const QString& openedKeHuBianMa,
                                              const QString& keHuBianMa, const std::optional<QString>& danJia,
                                              const QString& beiZhu)
{
    if (danJia)
        checkPrice(*danJia);
    Transaction tx(m_db);
    const QString opened = trimBlanks(openedKeHuBianMa);
    const QString code = trimBlanks(keHuBianMa);
    if (code.compare(opened, Qt::CaseInsensitive) != 0 && exists(chanPinBianHao, code))
        return Save::Duplicate;
    const int changed =
        danJia ? m_db.exec(QStringLiteral("UPDATE DT_客户单价 SET 客户编码 = ?, 单价 = ?, 备注 = ? "
                                          "WHERE 产品编号 = ? AND 客户编码 = ?"),
                           {code, trimBlanks(*danJia), trimBlanks(beiZhu), trimBlanks(chanPinBianHao), opened})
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
