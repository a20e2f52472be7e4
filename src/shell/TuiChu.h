#pragma once
#include <QDialog>

class QAbstractButton;
class QLineEdit;
class QPushButton;

namespace orl {

// Indices of the exit window's (TuiChu) PushButton buttons.
namespace exitcmd {
enum : int {
    BackUpAndExit = 0, // 备份并退出
    Exit = 1,          // 直接退出
    Cancel = 2,        // 取消退出
    Count = 3
};
} // namespace exitcmd

// Exit options ("退出选项"): back up the database then exit, exit at once, or
// go back to the program. The only way out once the main window is shown.
class TuiChu : public QDialog {
    Q_OBJECT
public:
    explicit TuiChu(QWidget* parent = nullptr);

    // Backs up the live database into the file in txtFilePath
    // (backupLiveDatabase: asks before replacing a file or creating its
    // folder). On failure shows "备份数据库失败！,<reason>" (提示, critical)
    // and returns false; the database file itself or its journal is refused
    // that way.
    bool copy_db();
    // The save dialog "备份数据库..." with the proposed name; a confirmed
    // file goes into txtFilePath, a cancelled dialog leaves it as it was.
    void Command_Click();
    // exitcmd::.
    void PushButton_Click(int index);

    QString filePath() const;
    void setFilePath(const QString& path);
    QPushButton* pushButton(int index) const;

private:
    void endProgram();
    QPushButton* m_buttons[exitcmd::Count] = {};
    QLineEdit* m_txtFilePath = nullptr;
};

// True once the exit options have ended the program: the main window then
// lets itself be closed instead of asking again.
bool programEnding();
// Clears the mark (a test that ended the program starts the next one afresh).
void resetProgramEnding();

} // namespace orl
