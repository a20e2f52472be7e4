#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orl {
class Database;
class ListGrid;

// Indices of the consumption register's (xiaofei) Text1 boxes.
namespace vipbox {
enum : int {
    MemberName = 0, // 客户名字
    MemberId = 1,   // 客户编号
    Items = 2,      // 消费项目 (multi-line)
    Amount = 3,     // 消费金额
    Count = 4
};
} // namespace vipbox

// The consumption register (VIP客户消费登记): a member and items picked or
// typed, an amount typed, saved as one record of the current operator; the
// operator's records are listed under the boxes. On a database that holds
// no members or no items yet (they come with the head office's data) it
// says so when it opens and keeps its boxes and the save closed.
class xiaofei : public QDialog {
    Q_OBJECT
public:
    explicit xiaofei(QWidget* parent = nullptr);
    ~xiaofei() override;

    // Boxes by vipbox::.
    QString text1(int index) const;
    void setText1(int index, const QString& text);
    QWidget* text1Box(int index) const;

    // Handlers, callable like the user's clicks.
    void Command1_Click();     // 查找客户
    void Command2_Click();     // 查找消费项目
    void SSCommand1_Click();   // 提交！保存！
    void SSCommand2_Click();   // 清空输入框
    void Command3_Click();     // 消费记录表

    ListGrid* grid1() const { return m_grid1; }
    QLabel* label3() const { return m_label3; }
    QPushButton* button(const QString& objectName) const;
    // Why nothing can be registered here ("" when the lists are there).
    QString missingLists() const { return m_missingLists; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load_grid();
    // 0 stored, 1 failed (the failure already shown).
    int add_record();

    QLineEdit* m_name = nullptr;
    QLineEdit* m_memberId = nullptr;
    QPlainTextEdit* m_items = nullptr;
    QLineEdit* m_amount = nullptr;
    ListGrid* m_grid1 = nullptr;
    QLabel* m_label3 = nullptr;
    QString m_missingLists;
    bool m_told = false;
};

} // namespace orl
