/*
 * Changes one operator's password through OperatorStore. The constructor puts the operator's id
 * into an invisible text box, and both the check of the old password and the update take it from
 * there; the name serves only for display and for the pre-fill on first show. 确定 passes three
 * steps in order: the old password is right, both new entries agree, the update is stored. The
 * window is accepted only after all three, and a failing step shows its message and leaves it
 * open.
 */
#include "admin/MiMa.h"

#include "admin/OperatorStore.h"
#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "services/FocusColour.h"
#include "services/Log.h"
#include "services/TextServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kSource = QStringLiteral("MiMa");
}

MiMa::MiMa(Database& db, const QString& name, const QString& id, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("更改密码"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("姓名"), this), 0, 0);
    m_label4 = new QLabel(name, this);
    m_label4->setObjectName(QStringLiteral("Label_4"));
    grid->addWidget(m_label4, 0, 1);
    // Sized by Id, so captions exist for boxes 0 to 2 only; the loop below skips Id, which gets no
    // label and no place in the grid.
    const char* captions[passwordbox::Id] = {"旧密码", "新密码", "确认新密码"};
    for (int i = 0; i < passwordbox::Count; ++i) {
        m_text[i] = new QLineEdit(this);
        m_text[i]->setObjectName(QStringLiteral("text_%1").arg(i));
        if (i != passwordbox::Id) {
            m_text[i]->setEchoMode(QLineEdit::Password);
            greenWhileFocused(m_text[i]);
            // Row 0 holds the name, so box i goes to row i + 1: 旧密码 on row 1, 确认新密码 on row 3.
            grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), i + 1, 0);
            grid->addWidget(m_text[i], i + 1, 1);
        }
    }
    m_text[passwordbox::Id]->setVisible(false);
    m_text[passwordbox::Id]->setText(id);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const char* commands[passwordcmd::Count] = {"确定", "取消"};
    for (int i = 0; i < passwordcmd::Count; ++i) {
        m_command[i] = new QPushButton(QString::fromUtf8(commands[i]), this);
        m_command[i]->setObjectName(QStringLiteral("Command_%1").arg(i));
        m_command[i]->setAutoDefault(false);
        connect(m_command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
        buttons->addWidget(m_command[i]);
    }
    root->addLayout(buttons);
    setTabOrder(m_text[passwordbox::Old], m_text[passwordbox::New]);
    setTabOrder(m_text[passwordbox::New], m_text[passwordbox::Confirm]);
    setTabOrder(m_text[passwordbox::Confirm], m_command[passwordcmd::Ok]);
    setTabOrder(m_command[passwordcmd::Ok], m_command[passwordcmd::Cancel]);
    m_text[passwordbox::Old]->setFocus();
    resize(300, 170);
}

void MiMa::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once, when the window comes up: a message box shown by 确定 gives the
    // focus back and must not reset what the user typed.
    if (!m_filled) {
        m_filled = true;
        fill_init_mima(clean_input(m_label4->text()));
    }
}

// Looks the operator up by name, while check_old goes by id. If two operators share a name, the
// one with the lowest id decides the pre-fill; the check itself does not depend on it.
void MiMa::fill_init_mima(const QString& name)
{
    try {
        const auto stored = OperatorStore(m_db).passwordByName(name);
        if (!stored)
            return;
        if (*stored == OperatorStore::initialPassword())
            m_text[passwordbox::Old]->setText(OperatorStore::initialPassword());
        else
            m_text[passwordbox::Old]->clear();
    } catch (const DbError& e) {
        // The pre-fill is a convenience; check_old reports a database that
        // cannot be read when the user confirms.
        write_log(QStringLiteral("MiMa"), QStringLiteral("fill_init_mima"), e.text());
    }
}

// False means the user has already been told why, whether the password was wrong, the id matched
// nobody or the read failed, so the caller simply returns.
bool MiMa::check_old()
{
    bool ok = false;
    try {
        ok = OperatorStore(m_db).checkOld(m_text[passwordbox::Id]->text(), m_text[passwordbox::Old]->text());
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("check_old"), e.text(), this);
        return false;
    }
    if (!ok)
        prompt().message(QStringLiteral("旧密码不正确！请正确输入旧密码"), QStringLiteral("提示"), Prompt::Critical,
                         Prompt::Ok, this);
    return ok;
}

bool MiMa::up_mima()
{
    try {
        // False without an exception means that no row matched the id, for example because the
        // operator was deleted while this window was open.
        if (!OperatorStore(m_db).setPassword(m_text[passwordbox::Id]->text(), m_text[passwordbox::New]->text())) {
            showError(kSource, QStringLiteral("up_mima"), QStringLiteral("操作员已不存在，密码没有修改。"), this);
            return false;
        }
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("up_mima"), e.text(), this);
        return false;
    }
    return true;
}

void MiMa::Command_Click(int index)
{
    if (index == passwordcmd::Cancel) {
        reject();
        return;
    }
    if (index != passwordcmd::Ok)
        return;
    if (!check_old())
        return;
    // Compared trimmed because setPassword stores the trimmed text: "abc " and "abc" count as
    // equal, and abc is stored.
    if (m_text[passwordbox::New]->text().trimmed() != m_text[passwordbox::Confirm]->text().trimmed()) {
        prompt().message(QStringLiteral("两次输入的新密码不一致，请重新输入"), QStringLiteral("系统信息"),
                         Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    if (!up_mima())
        return;
    prompt().message(QStringLiteral("密码修改成功！"), QStringLiteral("系统信息"), Prompt::NoIcon, Prompt::Ok, this);
    accept();
}

} // namespace orl
