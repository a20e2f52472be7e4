#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orl {
class Database;
class ListGrid;

// "操作员": the operator list, administrator only. Adds, renames and deletes
// operators and opens the rights and password windows for the selected one.
class CaoZuoYuan : public QDialog {
    Q_OBJECT
public:
    explicit CaoZuoYuan(QWidget* parent = nullptr);
    CaoZuoYuan(Database& db, QWidget* parent);

    ListGrid* grid1() const { return m_grid1; }
    // 0 添加, 1 修改, 2 删除, 3 权限, 4 密码, 5 退出.
    QPushButton* pushButton(int index) const;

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
    QPushButton* m_push[6] = {};
};

// "增加操作员" / "修改操作员": one name box, in add or rename mode.
class CaoZuoYuanAdd : public QDialog {
    Q_OBJECT
public:
    CaoZuoYuanAdd(Database& db, CaoZuoYuan* list, QWidget* parent = nullptr);

    void openForAdd();
    void openForEdit(const QString& id, const QString& name);

    QLineEdit* text(int index) const { return m_text[index]; }
    // 0 保存 (add), 1 退出, 2 保存修改 (rename).
    QPushButton* command(int index) const;
    void Command_Click(int index);

private:
    // False when the write failed (after showing the error).
    [[nodiscard]] bool insertCP();
    [[nodiscard]] bool updateCP();

    Database& m_db;
    CaoZuoYuan* m_list;
    QLineEdit* m_text[2] = {};
    QPushButton* m_command[3] = {};
};

} // namespace orl
