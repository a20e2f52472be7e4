#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orl {
class Database;
class ListGrid;

// Indices of the operator list's (CaoZuoYuan) PushButton buttons.
namespace operatorcmd {
enum : int {
    Add = 0,      // 添加
    Rename = 1,   // 修改
    Delete = 2,   // 删除
    Rights = 3,   // 权限
    Password = 4, // 密码
    Close = 5,    // 退出
    Count = 6
};
} // namespace operatorcmd

// Indices of the operator dialog's (CaoZuoYuanAdd) text boxes and Command
// buttons; the opener shows 保存 for an add, 保存修改 for a rename.
namespace operatorbox {
enum : int {
    Name = 0, // 操作员姓名
    Id = 1,   // 编号 (hidden)
    Count = 2
};
} // namespace operatorbox
namespace operatordlgcmd {
enum : int {
    Save = 0,        // 保存
    Close = 1,       // 退出
    SaveChanges = 2, // 保存修改
    Count = 3
};
} // namespace operatordlgcmd

// "操作员": the operator list, administrator only. Adds, renames and deletes
// operators and opens the rights and password windows for the selected one.
class CaoZuoYuan : public QDialog {
    Q_OBJECT
public:
    explicit CaoZuoYuan(QWidget* parent = nullptr);
    CaoZuoYuan(Database& db, QWidget* parent);

    ListGrid* grid1() const { return m_grid1; }
    QPushButton* pushButton(int index) const; // operatorcmd::

    void jiazai();
    void PushButton_Click(int index);
    // Id and name of the selected row; empty when the list has no rows.
    QString selectedId() const;
    QString selectedName() const;

private:
    // False when nothing was deleted (after telling the user why).
    [[nodiscard]] bool del();

    Database& m_db;
    ListGrid* m_grid1 = nullptr;
    QPushButton* m_push[operatorcmd::Count] = {};
};

// "增加操作员" / "修改操作员": one name box, in add or rename mode.
class CaoZuoYuanAdd : public QDialog {
    Q_OBJECT
public:
    CaoZuoYuanAdd(Database& db, CaoZuoYuan* list, QWidget* parent = nullptr);

    void openForAdd();
    void openForEdit(const QString& id, const QString& name);

    QLineEdit* text(int index) const { return m_text[index]; } // operatorbox::
    QPushButton* command(int index) const;                     // operatordlgcmd::
    void Command_Click(int index);

private:
    // False when the write failed (after showing the error).
    [[nodiscard]] bool insertCP();
    [[nodiscard]] bool updateCP();

    Database& m_db;
    CaoZuoYuan* m_list;
    QLineEdit* m_text[operatorbox::Count] = {};
    QPushButton* m_command[operatordlgcmd::Count] = {};
};

} // namespace orl
