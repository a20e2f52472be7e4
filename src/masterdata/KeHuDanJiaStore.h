#pragma once
#include "masterdata/MasterCommon.h"

#include <QString>
#include <optional>

namespace orl {
class Database;

// One customer price as the price window lists it.
struct KeHuDanJiaRow {
    QString chanPinBianHao;   // 产品编号
    QString keHuBianMa;       // 客户编码
    QString keHuMingCheng;    // 客户名称
    QString danJia;           // 单价, as typed
    QString beiZhu;           // 备注
};

// Why a customer price typed into the dialog cannot be kept: it is empty,
// no number (as a note reads the price: textPriceValue; "1,234.5", "&H10",
// "1 2" and "12kg" are none), its integer part is longer than a note
// takes, or it has more significant digits than a line's price keeps
// ("1234.567890123456", "0.30000000000000004": the product's rule and
// message, priceProblem). The message names the value. nullopt when it can
// be kept.
std::optional<QString> customerPriceProblem(const QString& typed);

// The per-customer prices of DT_客户单价. Every value is trimmed of blanks
// and bound; 单价 is kept as the text typed, read as plain figures
// (plainPrice: "１２３" is kept as "123"). A price refused by
// customerPriceProblem makes the write throw DbError with the reason and
// store nothing. Writes check for an existing price inside their own
// transaction. Failures throw DbError.
class KeHuDanJiaStore {
public:
    explicit KeHuDanJiaStore(Database& db) : m_db(db) {}

    // 产品编号, 客户编码, 客户名称, 单价, 备注 of one product's prices, once
    // for every customer carrying the price's code, customers in the order
    // they were stored. A price whose code no customer has is not listed.
    static BoundSql listQuery(const QString& chanPinBianHao);

    bool exists(const QString& chanPinBianHao, const QString& keHuBianMa);

    enum class Save { Done, Duplicate, Missing };
    // A new price; Duplicate (nothing written) when the customer code has a
    // price for the product already.
    Save add(const QString& chanPinBianHao, const QString& keHuBianMa, const QString& danJia,
             const QString& beiZhu);
    // Changes the price opened under openedKeHuBianMa: its customer code
    // becomes keHuBianMa, its price (unless nullopt: the price was not
    // edited and stays as stored) and remark the ones given. Duplicate when
    // the code changes to one that has a price for the product already;
    // Missing when no price is stored under the opened code any more.
    Save update(const QString& chanPinBianHao, const QString& openedKeHuBianMa, const QString& keHuBianMa,
                const std::optional<QString>& danJia, const QString& beiZhu);
    // Answers the rows deleted.
    int remove(const QString& chanPinBianHao, const QString& keHuBianMa);

private:
    Database& m_db;
};

} // namespace orl
