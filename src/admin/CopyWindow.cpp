/*
 * Builds a dialog around one path box and leaves the actual work to its subclasses. The texts come
 * from the caller, and clicks reach the subclass through two virtual methods, one for the button
 * beside the box and one for the start button once a path has been entered.
 */
#include "admin/CopyWindow.h"

#include "platform/prompt/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

CopyWindow::CopyWindow(const Texts& texts, QWidget* parent)
    : QDialog(parent), m_texts(texts)
{
    setObjectName(texts.name);
    setWindowTitle(texts.caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(texts.pathLabel, this));
    m_txtFilePath = new QLineEdit(this);
    m_txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    row->addWidget(m_txtFilePath, 1);
    m_command = new QPushButton(texts.commandCaption, this);
    m_command->setObjectName(QStringLiteral("Command"));
    // An auto-default button in a dialog is clicked by Enter, so without this Enter in the path
    // box could trigger it.
    m_command->setAutoDefault(false);
    // The lambda makes the virtual call at click time, when the subclass is fully built and its
    // override is the one that runs.
    connect(m_command, &QPushButton::clicked, this, [this] { Command_Click(); });
    row->addWidget(m_command);
    root->addLayout(row);
    for (const QString& h : {texts.hint1, texts.hint2}) {
        auto* l = new QLabel(h, this);
        l->setWordWrap(true);
        root->addWidget(l);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The order must follow copycmd, since the loop index picks the caption and is also what the
    // click handler receives.
    const QString captions[copycmd::Count] = {texts.startCaption, QStringLiteral("退出")};
    for (int i = 0; i < copycmd::Count; ++i) {
        m_push[i] = new QPushButton(captions[i], this);
        m_push[i]->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        m_push[i]->setAutoDefault(false);
        m_push[i]->setMinimumHeight(30);
        connect(m_push[i], &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
        buttons->addWidget(m_push[i]);
    }
    root->addLayout(buttons);
    resize(560, 220);
}

QPushButton* CopyWindow::pushButton(int index) const
{
    return index >= 0 && index < copycmd::Count ? m_push[index] : nullptr;
}

void CopyWindow::PushButton_Click(int index)
{
    if (index == copycmd::Close) {
        reject();
        return;
    }
    if (index != copycmd::Start)
        return;
    // Trimming serves only this test: a path of blanks counts as empty, but the box keeps its text
    // as typed, outer spaces included.
    if (m_txtFilePath->text().trimmed().isEmpty()) {
        prompt().message(m_texts.emptyText, QStringLiteral("系统信息"), Prompt::Exclamation, Prompt::Ok, this);
        m_txtFilePath->setFocus();
        return;
    }
    // Nothing is shown here on false, so any explanation has to come from copy_db itself. The
    // window stays open either way.
    if (copy_db())
        prompt().message(m_texts.successText, QStringLiteral("操作成功"), Prompt::Information, Prompt::Ok, this);
}

} // namespace orl
