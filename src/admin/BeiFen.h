#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orl {

// "数据备份": copies the live database into a backup file while the program
// keeps working. Every operator may open it.
class BeiFen : public QDialog {
    Q_OBJECT
public:
    explicit BeiFen(QWidget* parent = nullptr);

    QLineEdit* txtFilePath() const { return m_txtFilePath; }
    QPushButton* command() const { return m_command; }   // 另存为
    QPushButton* pushButton(int index) const;           // 0 开始备份！, 1 退出

    bool copy_db();
    void Command_Click();
    void PushButton_Click(int index);

private:
    QLineEdit* m_txtFilePath = nullptr;
    QPushButton* m_command = nullptr;
    QPushButton* m_push[2] = {};
};

} // namespace orl
