#pragma once
#include "masterdata/ChanPinStore.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orl {
class ChanPin;
class Database;

// Indices of the product dialog's boxes (text1, boxText); 3 and 6 are not used.
namespace productbox {
enum : int {
    Code = 0,   // 产品编号
    Name = 1,   // 产品名称
    Spec = 2,   // 规格
    Price = 4,  // 单价
    Cost = 5,   // 成本价
    Remark = 7, // 备注 (several lines)
    Pinyin = 8  // 拼音码
};
} // namespace productbox

// Indices of the product dialog's Command1 buttons.
namespace productdlgcmd {
enum : int {
    SaveAndNew = 0,   // 保存并新增
    SaveAndClose = 1, // 保存后退出
    Cancel = 2,       // 退出
    SaveChanges = 3   // 保存修改
};
} // namespace productdlgcmd

// The product dialog: adds a product (保存并新增, 保存后退出) or edits one
// (保存修改). The opener chooses the mode with openForAdd / openForEdit and
// shows it modally; each close destroys it. After every successful save the
// product list window is reloaded (jiazai).
class ChanPinAdd : public QDialog {
    Q_OBJECT
public:
    explicit ChanPinAdd(QWidget* parent = nullptr);
    ChanPinAdd(Database& db, QWidget* parent = nullptr);
    ~ChanPinAdd() override;

    // Add mode: 保存并新增 and 保存后退出 shown, 保存修改 hidden, 序号 box
    // "自动生成"; the caption stays "增加产品资料".
    void openForAdd();
    // Edit mode: caption "修改产品资料", 保存并新增 and 保存后退出 hidden, the
    // boxes filled from the product in the opener's order; both prices shown
    // in priceFormat with at least the decimals they hold (without group
    // separators: the box holds a number to edit). A price box left as shown
    // keeps the stored price when the product is saved.
    void openForEdit(const ProductRecord& product, const QString& priceFormat);

    // The list window reloaded after a save; when none is set, the program's
    // product list window, if it is open.
    void setProductList(ChanPin* list) { m_list = list; }

    // Buttons: 0 保存并新增, 1 保存后退出, 2 退出, 3 保存修改.
    void command1Click(int index);

    // Boxes by their index: 0 产品编号, 1 产品名称, 2 规格, 4 单价, 5 成本价,
    // 7 备注 (several lines), 8 拼音码.
    QString boxText(int index) const;
    void setBoxText(int index, const QString& text);
    QLineEdit* text1(int index) const { return m_text1.value(index); }
    QPlainTextEdit* remarkBox() const { return m_remark; }
    QLineEdit* text2() const { return m_text2; }
    QComboBox* combo1() const { return m_combo1; }   // 状态
    QComboBox* combo2() const { return m_combo2; }   // 单位
    QComboBox* combo3() const { return m_combo3; }   // 产品类别
    QPushButton* command1(int index) const { return m_command1.value(index); }

private:
    void build();
    void loadSteps();
    void fill_lists();
    void fillList(QComboBox* box, const QString& kind);
    bool check_input();
    ProductInput input() const;
    [[nodiscard]] bool save_add();
    [[nodiscard]] bool save_edit();
    void reloadList();
    void saveNew(bool thenClose);
    void saveChanges();

    Database& m_db;
    QPointer<ChanPin> m_list;
    QHash<int, QLineEdit*> m_text1;
    QPlainTextEdit* m_remark = nullptr;
    QLineEdit* m_text2 = nullptr;
    QComboBox* m_combo1 = nullptr;
    QComboBox* m_combo2 = nullptr;
    QComboBox* m_combo3 = nullptr;
    QLabel* m_label2 = nullptr;
    QHash<int, QPushButton*> m_command1;
    // The texts the price boxes showed for the stored prices (edit mode).
    QString m_shownPrice, m_shownCost;
};

} // namespace orl
