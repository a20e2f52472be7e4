/*
 * Offers the ways out of a running program: back up and end, end at once, or go on working. The
 * three visible buttons all lead to PushButton_Click with their index. The backup path passes
 * through a hidden line edit, which the save dialog fills and copy_db reads. Both ways of ending
 * finish in endProgram, which sets a file-wide mark that programEnding() reports even after the
 * dialog is gone.
 */
#include "shell/TuiChu.h"

#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "services/DataBackup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
bool g_ending = false;
}

bool programEnding()
{
    return g_ending;
}

void resetProgramEnding()
{
    g_ending = false;
}

TuiChu::TuiChu(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TuiChu"));
    setWindowTitle(QStringLiteral("退出选项"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(8);
    auto* advice1 = new QLabel(QStringLiteral("推荐您在退出软件前，备份数据，"), this);
    auto* line2 = new QHBoxLayout;
    line2->setSpacing(0);
    line2->addWidget(new QLabel(QStringLiteral("以免意外掉电等事故后，"), this));
    line2->addWidget(new QLabel(QStringLiteral("能完全恢复您的数据。"), this));
    line2->addStretch();
    layout->addWidget(advice1);
    layout->addLayout(line2);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    // The captions stand in exitcmd order, because the loop index picks the caption, the object
    // name and the command sent on a click.
    const QString captions[exitcmd::Count] = {QStringLiteral("备份并退出"), QStringLiteral("直接退出"),
                                              QStringLiteral("取消退出")};
    for (int i = 0; i < exitcmd::Count; ++i) {
        m_buttons[i] = new QPushButton(captions[i], this);
        m_buttons[i]->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        // In a QDialog a push button is auto-default unless told otherwise, so Enter could press
        // one and end the program.
        m_buttons[i]->setAutoDefault(false);
        m_buttons[i]->setMinimumHeight(32);
        // The index is captured by value, since the loop variable no longer exists when the click
        // comes.
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
        buttons->addWidget(m_buttons[i]);
    }
    layout->addLayout(buttons);

    // The chosen backup file and a second way to the save dialog; the user
    // never sees them.
    m_txtFilePath = new QLineEdit(this);
    m_txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    m_txtFilePath->setVisible(false);
    auto* saveAs = new QPushButton(QStringLiteral("另存为..."), this);
    saveAs->setObjectName(QStringLiteral("Command"));
    saveAs->setVisible(false);
    connect(saveAs, &QPushButton::clicked, this, &TuiChu::Command_Click);
    m_txtFilePath->clear();
}

QString TuiChu::filePath() const
{
    return m_txtFilePath->text();
}

void TuiChu::setFilePath(const QString& path)
{
    m_txtFilePath->setText(path);
}

QPushButton* TuiChu::pushButton(int index) const
{
    return index >= 0 && index < exitcmd::Count ? m_buttons[index] : nullptr;
}

void TuiChu::Command_Click()
{
    const QString chosen = chooseBackupFile(QStringLiteral("备份数据库..."), this);
    if (!chosen.isEmpty())
        m_txtFilePath->setText(chosen);
}

bool TuiChu::copy_db()
{
    return backupLiveDatabase(m_txtFilePath->text().trimmed(), QStringLiteral("备份数据库失败！"), this);
}

void TuiChu::endProgram()
{
    // The mark comes first, so a close request set off by the following steps already finds
    // programEnding() true. The accept() at the end takes effect when exitProgram returns, and
    // closes the dialog then.
    g_ending = true;
    conn().close();
    prompt().exitProgram(0);
    accept();
}

void TuiChu::PushButton_Click(int index)
{
    switch (index) {
    case exitcmd::BackUpAndExit:
        Command_Click();
        // With no path there is nothing to back up to, so the dialog stays open and the program
        // goes on. A path of blanks counts as none; copy_db trims the text in the same way.
        if (m_txtFilePath->text().trimmed().isEmpty())
            return;
        // Only a successful backup leads on to endProgram. After a failure the connection has not
        // been closed here, and the path stays in the field for another try.
        if (!copy_db())
            return;
        prompt().message(QStringLiteral("数据备份成功！\r\n请妥善保管！"), QStringLiteral("操作成功"),
                         Prompt::Information, Prompt::Ok, this);
        endProgram();
        break;
    case exitcmd::Exit:
        endProgram();
        break;
    case exitcmd::Cancel:
        reject();
        break;
    default:
        break;
    }
}

} // namespace orl
