#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {
class Database;

// Indices of the password window's (MiMa) text boxes and Command buttons.
namespace passwordbox {
enum : int {
    Old = 0,     // 旧密码
    New = 1,     // 新密码
    Confirm = 2, // 确认新密码
    Id = 3,      // the operator's id (never visible)
    Count = 4
};
} // namespace passwordbox
namespace passwordcmd {
enum : int {
    Ok = 0,     // 确定
    Cancel = 1, // 取消
    Count = 2
};
} // namespace passwordcmd

// "更改密码": changes one operator's password; the old one is always asked
// for. While the account still has the initial password it is filled in.
class MiMa : public QDialog {
    Q_OBJECT
public:
    MiMa(Database& db, const QString& name, const QString& id, QWidget* parent = nullptr);

    QLabel* label4() const { return m_label4; }
    QLineEdit* text(int index) const { return m_text[index]; }         // passwordbox::
    QPushButton* command(int index) const { return m_command[index]; } // passwordcmd::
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
    QLineEdit* m_text[passwordbox::Count] = {};
    QPushButton* m_command[passwordcmd::Count] = {};
};

} // namespace orl
