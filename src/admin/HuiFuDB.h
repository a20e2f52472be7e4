#pragma once
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace orl {

// "恢复数据": puts a backup in the place of the live database and reconnects
// (see restoreDatabase: a file that is not a backup of this program is
// refused and the live database is never lost). Administrator only.
class HuiFuDB : public QDialog {
    Q_OBJECT
public:
    explicit HuiFuDB(QWidget* parent = nullptr);

    QLineEdit* txtFilePath() const { return m_txtFilePath; }
    QPushButton* command() const { return m_command; } // 选择...
    QPushButton* pushButton(int index) const;         // 0 开始恢复！, 1 退出

    // Reopens the program's connection (conn_access unless a test replaces it).
    void setReconnect(std::function<bool()> reconnect) { m_reconnect = std::move(reconnect); }

    bool copy_db();
    void Command_Click();
    void PushButton_Click(int index);

private:
    QLineEdit* m_txtFilePath = nullptr;
    QPushButton* m_command = nullptr;
    QPushButton* m_push[2] = {};
    std::function<bool()> m_reconnect;
};

} // namespace orl
