#pragma once
#include "masterdata/MasterButtons.h"
#include "masterdata/KeHuStore.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orl {

// Indices of the customer dialog's boxes (text1, boxText).
namespace customerbox {
enum : int {
    Id = 0,         // 编号 (序号)
    Name = 1,       // 客户名称
    Address = 2,    // 客户地址
    Contact = 3,    // 联系人
    Phone = 4,      // 联系电话
    Email = 5,      // E-Mail
    Fax = 6,        // 传真
    Mobile = 7,     // 手机
    Pinyin = 8,     // 拼音码
    Remark = 9,     // 备注 (multi-line)
    ShortName = 10, // 简称
    Code = 11       // 客户编码
};
} // namespace customerbox

// Indices of its drop-downs (combo1), the customer's defaults for a note.
namespace customerlist {
enum : int {
    Vehicle = 0,  // 送货车号
    Salesman = 1, // 业务员
    Payment = 2,  // 付款方式
    Count = 3
};
} // namespace customerlist

// The customer dialog: adds a customer to DT_客户档案 or changes one. It
// keeps no mode of its own: the opener (the customer list) shows 保存
// (entrydlgcmd::Save) for an add, or 保存修改 (entrydlgcmd::SaveChanges) for an edit, puts
// "自动生成" or the row's 编号 into the disabled key box (customerbox::Id) and, for an
// edit, fills the other boxes. After every successful save it emits saved()
// so the list reloads; an add leaves the dialog open and empty for the next
// customer, an edit closes it.
//
// 备注 reads with CR LF line breaks.
//
// Boxes by customerbox::, drop-downs by customerlist::, buttons by
// entrydlgcmd::.
class KeHuAdd : public QDialog {
    Q_OBJECT
public:
    explicit KeHuAdd(QWidget* parent = nullptr);

    static constexpr int kBoxCount = 12;

    // The one-line box of an index (nullptr for 9, the multi-line 备注).
    QLineEdit* text1(int index) const;
    QPlainTextEdit* remarkBox() const { return m_remark; }
    QString boxText(int index) const;
    void setBoxText(int index, const QString& text);
    QComboBox* combo1(int index) const;
    QPushButton* command1(int index) const;

    // The customer the boxes describe, each value as it is saved: cleaned
    // (line breaks and NULs dropped, blanks at both ends removed), 备注
    // only without blanks at both ends, the drop-downs as they read; id from
    // the key box (0 when it holds no number).
    KeHuRecord values() const;

signals:
    void saved();

private:
    void load();
    void fill_lists();
    bool check_input();
    [[nodiscard]] bool save_add();
    [[nodiscard]] bool save_edit();
    void command1Click(int index);

    QLineEdit* m_text1[kBoxCount] = {};
    QPlainTextEdit* m_remark = nullptr;
    QComboBox* m_combo1[customerlist::Count] = {};
    QPushButton* m_command1[3] = {};
};

} // namespace orl
