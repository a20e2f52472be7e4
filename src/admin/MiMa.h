#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {
class Database;

// "更改密码": changes one operator's password; the old one is always asked
// for. While the account still has the initial password it is filled in.
class MiMa : public QDialog {
    Q_OBJECT
public:
    MiMa(Database& db, const QString& name, const QString& id, QWidget* parent = nullptr);

    QLabel* label4() const { return m_label4; }
    // 0 old, 1 new, 2 confirmation, 3 the operator id (never visible).
    QLineEdit* text(int index) const { return m_text[index]; }
    QPushButton* command(int index) const { return m_command[index]; } // 0 确定, 1 取消
    void Command_Click(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill_init_mima(const QString& name);
    bool check_old();
    bool up_mima();

    Database& m_db;
    bool m_filled = false;
    QLabel* m_label4 = nullptr;
    QLineEdit* m_text[4] = {};
    QPushButton* m_command[2] = {};
};

} // namespace orl
