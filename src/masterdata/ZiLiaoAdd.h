#pragma once
#include <QDialog>
#include <QHash>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {
class Database;
class ZiLiao;

// The pick-list entry dialog. Add ("新增" + kind): 保存 and 取消, the new
// entry gets the kind LeiBie; edit ("修改" + kind): 保存修改 and 取消, only
// the entry's text changes. After a successful save it shows "成功！",
// reloads the list and closes. Closing empties LeiBie.
class ZiLiaoAdd : public QDialog {
    Q_OBJECT
public:
    explicit ZiLiaoAdd(QWidget* parent = nullptr);
    ZiLiaoAdd(Database& db, QWidget* parent = nullptr);
    ~ZiLiaoAdd() override;

    QString LeiBie;

    void openForAdd(const QString& leiBie);
    void openForEdit(const QString& leiBie, const QString& xuHao, const QString& name);
    void setList(ZiLiao* list) { m_list = list; }

    // Buttons: 0 保存, 1 取消, 2 保存修改.
    void command1Click(int index);

    // Boxes: 0 编号, 1 名称.
    QLineEdit* text1(int index) const { return m_text1.value(index); }
    QLabel* label2() const { return m_label2; }
    QPushButton* command1(int index) const { return m_command1.value(index); }

protected:
    void done(int result) override;

private:
    bool save_add();
    bool save_edit();
    void reportFailure(const QString& description);
    void reloadList();

    Database& m_db;
    QPointer<ZiLiao> m_list;
    QHash<int, QLineEdit*> m_text1;
    QLabel* m_label2 = nullptr;
    QHash<int, QPushButton*> m_command1;
};

} // namespace orl
