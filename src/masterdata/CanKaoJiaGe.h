#pragma once
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QPointer>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orl {
class Database;

// Indices of the price-reference dialog's (CanKaoJiaGe) indexed controls:
// Label2 values, SSPanel1 product panels, SSOption price options and
// PushButton buttons. Option i's price stands in Label2(i + 1).
namespace refpricelabel {
enum : int {
    Customer = 0, // 当前客户
    General = 1,  // 通用售价
    Agreed = 2,   // 此客户单价
    Last = 3      // 最后一次售价
};
} // namespace refpricelabel
namespace refpricepanel {
enum : int {
    Name = 0, // 产品名称
    Spec = 1, // 规格
    Unit = 2  // 单位
};
} // namespace refpricepanel
namespace refpriceoption {
enum : int {
    General = 0, // 通用售价
    Agreed = 1,  // 此客户单价
    Last = 2,    // 最后一次售价
    Count = 3
};
} // namespace refpriceoption
namespace refpricecmd {
enum : int {
    Ok = 0,    // 确定
    Cancel = 1 // 取消
};
} // namespace refpricecmd

// The price-reference dialog "参考价格": for the product of the current note
// line it shows the general price (DT_产品档案 by 产品编号), this customer's
// price (DT_客户单价 by 客户编码 and 产品编号) and the last price sold to this
// customer (by 客户名称, voided notes left out), each in the format 单价格式,
// and lets the operator take one of them into the line.
//
// Use from the entry window (unit-price column):
//
//     CanKaoJiaGe dlg(this);
//     dlg.setCustomer(keHuBianMa, keHuMingCheng);
//     dlg.setProduct(chanPinBianHao, chanPinMingCheng, guiGe, danWei);
//     dlg.setRow(QString::number(row));     // kept for the caller only
//     dlg.setTarget(text3);                 // optional: 确定 writes into it
//     if (dlg.exec() == QDialog::Accepted)
//         price = dlg.chosenPrice();        // formatted text, "" if none chosen
//
// exec() fills the dialog (setForm) from the values set before it. 确定
// accepts and hands back the price of the chosen option (the empty text when
// none is chosen, which empties the line's price); 取消 and the close box
// reject and write nothing. Closing empties the seven values, so nothing of
// one opening carries into the next.
class CanKaoJiaGe : public QDialog {
    Q_OBJECT
public:
    explicit CanKaoJiaGe(QWidget* parent = nullptr);
    CanKaoJiaGe(Database& db, QWidget* parent = nullptr);
    ~CanKaoJiaGe() override;

    // The opener's values (the system's strKhbm, strKhmc, strCpbh, strCpmc,
    // strGuige, strDw and strHH).
    void setCustomer(const QString& keHuBianMa, const QString& keHuMingCheng);
    void setProduct(const QString& chanPinBianHao, const QString& chanPinMingCheng, const QString& guiGe,
                    const QString& danWei);
    void setRow(const QString& hangHao) { m_strHH = hangHao; }
    // The in-cell editor that 确定 writes the chosen price into (may be null).
    void setTarget(QLineEdit* editor) { m_target = editor; }

    // Fills the labels from the values set above; no option is chosen.
    void setForm();
    // Runs setForm, then the dialog modally.
    int exec() override;

    // The price text of the option chosen at the last 确定; empty before.
    QString chosenPrice() const { return m_chosen; }

    // Buttons by refpricecmd::.
    void pushButtonClick(int index);

    // Label2 by refpricelabel::, SSPanel1 by refpricepanel::, SSOption by
    // refpriceoption::.
    QLabel* label2(int index) const { return m_label2.value(index); }
    QLabel* ssPanel1(int index) const { return m_panel.value(index); }
    QRadioButton* ssOption(int index) const { return m_option.value(index); }
    QPushButton* pushButton(int index) const { return m_button.value(index); }

protected:
    void done(int result) override;

private:
    QString getXuanZeJia() const;
    void clear_vars();
    void clearOptions();

    Database& m_db;
    QString m_strKhbm, m_strKhmc, m_strCpbh, m_strCpmc, m_strGuige, m_strDw, m_strHH;
    QString m_chosen;
    QPointer<QLineEdit> m_target;
    QHash<int, QLabel*> m_label2;
    QHash<int, QLabel*> m_panel;
    QHash<int, QRadioButton*> m_option;
    QHash<int, QPushButton*> m_button;
    QButtonGroup* m_group = nullptr;
};

} // namespace orl
