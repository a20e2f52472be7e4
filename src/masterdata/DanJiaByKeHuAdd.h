#pragma once
#include "masterdata/KeHuDanJiaStore.h"

#include <QDialog>
#include <QHash>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orl {
class Database;

// Indices of the customer-price dialog's (DanJiaByKeHuAdd) text1 boxes
// and PushButton1 buttons.
namespace custpricebox {
enum : int {
    CustomerName = 0, // 客户名称 (from the picker)
    Price = 1,        // 单价
    Remark = 2,       // 备注 (the multi-line remark())
    CustomerCode = 3  // 客户编码 (from the picker)
};
} // namespace custpricebox
namespace custpricecmd {
enum : int {
    SaveNew = 0,     // 保存增加
    SaveChanges = 1, // 保存修改
    Cancel = 2,      // 取消
    PickCustomer = 4 // … (选择客户)
};
} // namespace custpricecmd

// The dialog "新客户单价": one customer's price for one product. Opened by
// the price window to add (boxes empty, 保存增加) or to edit a listed price
// (boxes filled, 保存修改). The customer comes from the customer picker
// (the small button beside the name). A price typed must be a number a note
// can take (customerPriceProblem): otherwise the save says why and the
// dialog stays open; a price left as opened is
// kept as stored. A save that succeeds says "操作成功", emits saved() and
// closes the dialog.
class DanJiaByKeHuAdd : public QDialog {
    Q_OBJECT
public:
    explicit DanJiaByKeHuAdd(QWidget* parent = nullptr);
    DanJiaByKeHuAdd(Database& db, QWidget* parent = nullptr);
    ~DanJiaByKeHuAdd() override;

    void openForAdd(const QString& chanPinBianHao);
    void openForEdit(const KeHuDanJiaRow& row);

    // 保存增加 / 保存修改; true when saved (the dialog then closes).
    bool saveNew();
    bool saveChanges();
    // The customer button: the customer picker fills name and code.
    void chooseCustomer();

    // text1(custpricebox::...); the remark box is remark().
    QLineEdit* text1(int index) const { return m_text1.value(index); }
    QPlainTextEdit* remark() const { return m_remark; }
    QLineEdit* text2() const { return m_text2; }
    QPushButton* pushButton1(int index) const { return m_push.value(index); }

signals:
    void saved();

private:
    void clear_inputs();
    // Shows why an edited price cannot be stored as typed and puts the focus
    // into the price box; false when it can be (or was not edited).
    bool priceRefused(bool edited);
    bool finish(KeHuDanJiaStore::Save result, const QString& procedure);

    Database& m_db;
    QHash<int, QLineEdit*> m_text1;
    QPlainTextEdit* m_remark = nullptr;
    QLineEdit* m_text2 = nullptr;
    QHash<int, QPushButton*> m_push;
    QString m_openedCode;   // the customer code of the price opened for editing
    QString m_shownPrice;   // the price box as opened for editing
};

} // namespace orl
