#pragma once
#include "masterdata/KeHuDanJiaStore.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orl {
class ChanPin;
class Database;
class DanJiaByKeHuAdd;
class ListGrid;
struct ProductRecord;

// Indices of the price window's (DanJiaSheZhi) Label1 captions and the
// product values beside them.
namespace pricelabel {
enum : int {
    CodeCaption = 0,  // 产品编号：
    NameCaption = 1,  // 产品名称：
    SpecCaption = 2,  // 规    格：
    Code = 3,         // the product's 产品编号
    Name = 4,         // its 产品名称
    Spec = 5,         // its 规格
    PriceCaption = 6, // 单 价：
    CostCaption = 7,  // 成本价：
    Price = 8,        // its 单价
    Cost = 9          // its 成本价
};
} // namespace pricelabel

// Indices of its PushButton1 (the prices) and PushButton2 (the products)
// buttons.
namespace pricecmd {
enum : int {
    Delete = 0, // 删除
    Add = 1,    // 新增
    Edit = 2    // 修改
};
} // namespace pricecmd
namespace productstepcmd {
enum : int {
    Previous = 0, // 上一产品
    Next = 1      // 下一产品
};
} // namespace productstepcmd

// The price window "设置单价": the customer prices of one product, with
// 新增, 修改 (also a double-click) and 删除, and 上一产品 / 下一产品 to step
// through the product window's list (whose current product moves along).
// The list is read again whenever the window becomes active, so it shows
// what the price dialog saved.
class DanJiaSheZhi : public QDialog {
    Q_OBJECT
public:
    // products: the product window whose list is stepped (may be null: no
    // stepping); product: the product shown first, as stored.
    DanJiaSheZhi(Database& db, ChanPin* products, const ProductRecord& product, QWidget* parent = nullptr);
    ~DanJiaSheZhi() override;

    // Reads the prices of the product shown.
    void load_kdj();

    void del();
    void add_kdj();
    void edit_kdj();
    // 上一产品 / 下一产品; nothing changes at either end of the list.
    void previousProduct();
    void nextProduct();

    QString productCode() const;
    std::optional<KeHuDanJiaRow> currentRow() const;

    QLabel* label1(int index) const { return m_label1.value(index); }
    ListGrid* grid1() const { return m_grid; }
    QPushButton* pushButton1(int index) const { return m_push1.value(index); }
    QPushButton* pushButton2(int index) const { return m_push2.value(index); }
    // The price dialog while it is open (nullptr otherwise).
    DanJiaByKeHuAdd* dialog() const { return m_dialog; }

protected:
    bool event(QEvent* e) override;

private:
    void showProduct(const ProductRecord& p);
    void step(bool forward);
    void init_grid();
    void runDialog(const std::function<void(DanJiaByKeHuAdd&)>& open);

    Database& m_db;
    QPointer<ChanPin> m_products;
    QHash<int, QLabel*> m_label1;
    QHash<int, QPushButton*> m_push1;
    QHash<int, QPushButton*> m_push2;
    ListGrid* m_grid = nullptr;
    DanJiaByKeHuAdd* m_dialog = nullptr;
};

} // namespace orl
