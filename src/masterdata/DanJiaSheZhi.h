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
