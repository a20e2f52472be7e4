#pragma once
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace orl {

// Indices of the backup and restore windows' (CopyWindow) PushButton buttons.
namespace copycmd {
enum : int {
    Start = 0, // 开始备份 / 开始恢复 (Texts::startCaption)
    Close = 1, // 退出
    Count = 2
};
} // namespace copycmd

// The backup and restore windows: a path box with its file button, two hint
// lines, and 0 "start" / 1 退出. Start refuses an empty path (emptyText,
// 系统信息, exclamation, focus to the box), otherwise runs copy_db and on
// success shows successText (操作成功, information).
class CopyWindow : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString name, caption, pathLabel, commandCaption, startCaption, hint1, hint2, emptyText, successText;
    };
    CopyWindow(const Texts& texts, QWidget* parent);

    QLineEdit* txtFilePath() const { return m_txtFilePath; }
    QPushButton* command() const { return m_command; }
    QPushButton* pushButton(int index) const; // copycmd::

    virtual bool copy_db() = 0;
    virtual void Command_Click() = 0;
    void PushButton_Click(int index);

private:
    Texts m_texts;
    QLineEdit* m_txtFilePath = nullptr;
    QPushButton* m_command = nullptr;
    QPushButton* m_push[copycmd::Count] = {};
};

} // namespace orl
