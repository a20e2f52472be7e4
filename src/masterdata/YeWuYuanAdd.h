#pragma once
#include <QDialog>
#include <QHash>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {
class Database;
class YeWuYuan;

// The salesperson dialog. Add: 保存 and 取消; edit: 保存修改 and 取消, with
// the row's 编号 in the disabled key box. After a successful save it shows
// "成功！", reloads the list and closes.
class YeWuYuanAdd : public QDialog {
    Q_OBJECT
public:
    explicit YeWuYuanAdd(QWidget* parent = nullptr);
    YeWuYuanAdd(Database& db, QWidget* parent = nullptr);
    ~YeWuYuanAdd() override;

    void openForAdd();
    void openForEdit(const QString& bianHao, const QString& name, const QString& phone);
    // The list reloaded after a save.
    void setList(YeWuYuan* list) { m_list = list; }

    // Buttons: 0 保存, 1 取消, 2 保存修改.
    void command1Click(int index);

    // Boxes: 0 编号, 1 姓名, 2 联系电话.
    QLineEdit* text1(int index) const { return m_text1.value(index); }
    QLabel* label2() const { return m_label2; }
    QPushButton* command1(int index) const { return m_command1.value(index); }

private:
    bool save_add();
    bool save_edit();
    void reportFailure(const QString& description);
    void reloadList();

    Database& m_db;
    QPointer<YeWuYuan> m_list;
    QHash<int, QLineEdit*> m_text1;
    QLabel* m_label2 = nullptr;
    QHash<int, QPushButton*> m_command1;
};

} // namespace orl
