#pragma once
#include "masterdata/MasterCommon.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace orl {
class Database;

// One product as the product list shows it (every column as the text the
// list shows; 单价 and 成本价 unformatted, as stored).
struct ProductRecord {
    qint64 xuHao = 0;          // 序号, the row key
    QString chanPinBianHao;    // 产品编号
    QString pinYinMa;          // 拼音码
    QString chanPinMingCheng;  // 产品名称
    QString guiGe;             // 规格
    QString danWei;            // 单位
    QString danJia;            // 单价
    QString chengBenJia;       // 成本价
    QString chanPinLeiBie;     // 产品类别
    QString beiZhu;            // 备注
    QString zhuangTai;         // 状态
};

// What the product dialog's boxes hold when a product is saved, as typed.
// A price box the user left as the dialog showed it is not edited: an
// update keeps the stored price, whatever the box's text would read as.
struct ProductInput {
    QString chanPinBianHao;
    QString pinYinMa;
    QString chanPinMingCheng;
    QString guiGe;
    QString danWei;
    QString danJia;
    QString chengBenJia;
    QString chanPinLeiBie;
    QString beiZhu;
    QString zhuangTai;
    bool danJiaEdited = true;
    bool chengBenJiaEdited = true;
};

// A failed input check: the message and the dialog box (Text1 index) that
// gets the focus.
struct ProductInputProblem {
    QString message;
    int box = -1;
};

// The statements of the product list. t is the search box's text, found
// anywhere in the columns named below (searchCondition, a bound value).
namespace ChanPinQueries {
// The eleven list columns, DT_产品档案.序号 ... DT_产品档案.状态.
QString selectColumns();
// Reload (刷新列表, after a save or delete): 拼音码 or 产品名称, in 序号 order.
BoundSql jiazai(const QString& t);
// Typing in the search box: 拼音码, 产品名称, 产品编号 or 规格.
BoundSql search(const QString& t);
// The condition of search, for the entry window's product drop-down too
// (which lists every product, without a condition, for the empty text).
BoundSql anyColumnContains(const QString& t, EmptyText empty = EmptyText::MatchesNonNull);
// A click in the category list: no category = "显示全部产品".
BoundSql byCategory(const QString& t, const std::optional<QString>& category);
// A click in the customer list: the products that have a DT_客户单价 row for
// the customer code; no code = "显示全部产品".
BoundSql byCustomer(const QString& t, const std::optional<QString>& keHuBianMa);
} // namespace ChanPinQueries

// The one rule of a product's prices (单价, 成本价, stored as numbers),
// wherever they come from (the product dialog, the import). The text is read
// as typed through any input method (plainPrice: "１２３" is 123).
enum class PriceFault {
    None,
    NotANumber,     // not a number by check_num
    TooLarge,       // integer part longer than a delivery note takes
    TooManyDigits,  // more significant digits than the stored number keeps
};
PriceFault priceFault(const QString& text);
// Why a price with that fault (not None) cannot be stored, naming the field
// ("单价") but not the value: "单价的整数部分不能超过12位",
// "有效数字太多，保存后会变成0.1".
QString priceFaultCause(PriceFault fault, const QString& field, const QString& text);

// The dialogs' refusal of a price typed as a number that cannot be stored
// as typed (TooLarge, TooManyDigits), naming the field ("单价", "成本价");
// nullopt when it can, and for a text that is no number: the caller's own
// rule decides about those.
std::optional<QString> priceProblem(const QString& field, const QString& text);

// The rules of the product dialog's input check, in its order; nullopt when
// the input is valid. A price box left as the dialog showed the stored price
// (not edited) is not held to priceProblem: the save keeps the stored price.
std::optional<ProductInputProblem> checkProductInput(const QString& name, const QString& danJia,
                                                     const QString& chengBenJia, bool danJiaEdited = true,
                                                     bool chengBenJiaEdited = true);

// Product file operations. Every value is bound; failures throw DbError.
class ChanPinStore {
public:
    explicit ChanPinStore(Database& db) : m_db(db) {}

    // 名称 of the pick-list kind 产品类别, in table order (the category list).
    QStringList categories();
    // The customer side list: 编号, 客户编码, 客户名称 of every customer in
    // table order, after a first row whose 客户名称 is allRow (none when there
    // is no customer). A statement, so the list reads it as it scrolls.
    static BoundSql customerSideList(const QString& allRow);
    // Trimmed 名称 of one pick-list kind, in table order (the dialog's lists).
    QStringList pickList(const QString& kind);

    // Deletes one product (its customer prices stay).
    void remove(qint64 xuHao);

    // The values a save writes: every box through clean_input (备注 only
    // trimmed of blanks, its line breaks kept) and both prices stored as the
    // numbers typed, as the entry grid and the import store them (the
    // format only shows them). A price box not edited gives no value (the
    // stored price stays). Throws DbError when a price cannot be read as a
    // number or cannot be stored as typed (priceProblem).
    struct Values {
        QString chanPinBianHao, pinYinMa, chanPinMingCheng, guiGe, danWei;
        std::optional<double> danJia;
        std::optional<double> chengBenJia;
        QString chanPinLeiBie, beiZhu, zhuangTai;
    };
    static Values valuesFor(const ProductInput& in);

    // Inserts a product (both prices as typed, edited or not); answers its 序号.
    qint64 add(const ProductInput& in);
    // Writes the product with this 序号: every column but a price whose box
    // was not edited.
    void update(qint64 xuHao, const ProductInput& in);

private:
    Database& m_db;
};

} // namespace orl
