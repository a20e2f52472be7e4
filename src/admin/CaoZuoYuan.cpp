/*
 * Runs the operator list and the small dialog that adds or renames an operator. The list window
 * binds OperatorStore's statement to its grid, and its buttons act on the current row, reading id
 * and name back from the grid. Adding, renaming and deleting go through OperatorStore; a DbError
 * thrown there becomes a message and a false result here. After a successful change jiazai reloads
 * the list, called by the window itself for a delete and by the dialog through m_list otherwise.
 */
#include "admin/CaoZuoYuan.h"

#include "admin/MiMa.h"
#include "admin/OperatorStore.h"
#include "admin/QuanXian.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "services/FocusColour.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kList = QStringLiteral("CaoZuoYuan");
const QString kAdd = QStringLiteral("CaoZuoYuanAdd");
// The grid's character units at the default font.
constexpr int kTwipsPerChar = 120;
} // namespace

CaoZuoYuan::CaoZuoYuan(QWidget* parent) : CaoZuoYuan(conn(), parent) {}

CaoZuoYuan::CaoZuoYuan(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setObjectName(kList);
    setWindowTitle(QStringLiteral("操作员"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* root = new QHBoxLayout(this);
    m_grid1 = new ListGrid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->setDataRowHeight(13);
    m_grid1->setHeaderRowHeight(17);
    root->addWidget(m_grid1, 1);
    auto* side = new QVBoxLayout;
    // The order must match operatorcmd, because the position becomes the index given to
    // PushButton_Click.
    const char* captions[operatorcmd::Count] = {"添加", "修改", "删除", "权限", "密码", "退出"};
    for (int i = 0; i < operatorcmd::Count; ++i) {
        m_push[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        m_push[i]->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        m_push[i]->setAutoDefault(false);
        connect(m_push[i], &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
        side->addWidget(m_push[i]);
    }
    side->addStretch();
    side->addWidget(new QLabel(QStringLiteral("初始的默认密码为：736"), this));
    root->addLayout(side);
    resize(460, 320);
    // Comes last because it needs the grid, and fills the list before the window is first shown.
    jiazai();
}

// Gives null for an index outside the buttons, so a caller must test the result if its index may
// be wrong.
QPushButton* CaoZuoYuan::pushButton(int index) const
{
    return index >= 0 && index < operatorcmd::Count ? m_push[index] : nullptr;
}

// Binds the statement anew and reads in all rows. If the bind fails, the column widths are left
// alone; if only the fetch fails, the error is shown and the widths are still set.
void CaoZuoYuan::jiazai()
{
    QString error;
    if (!m_grid1->bind(m_db, OperatorStore::listStatement(), {}, &error)) {
        showError(kList, QStringLiteral("chaxun"), error, this);
        return;
    }
    if (!m_grid1->gridModel()->fetchAll(&error))
        showError(kList, QStringLiteral("chaxun"), error, this);
    // Ten and twenty characters at 120 twips each: 1200 and 2400.
    m_grid1->setColumnWidthTwips(0, 10 * kTwipsPerChar);
    m_grid1->setColumnWidthTwips(1, 20 * kTwipsPerChar);
}

// Empty when no row is current. The cell is found by its column name, so the list statement must
// go on delivering 编号 here and 姓名 in selectedName.
QString CaoZuoYuan::selectedId() const
{
    const int row = m_grid1->currentRow();
    return row < 0 ? QString() : m_grid1->text(row, QStringLiteral("编号"));
}

QString CaoZuoYuan::selectedName() const
{
    const int row = m_grid1->currentRow();
    return row < 0 ? QString() : m_grid1->text(row, QStringLiteral("姓名"));
}

// Shows its own message for either kind of failure, a refusal by remove or a DbError, so the
// caller only has to reload on true.
bool CaoZuoYuan::del()
{
    try {
        if (!OperatorStore(m_db).remove(selectedId())) {
            prompt().message(QStringLiteral("系统管理员不能删除！"), QStringLiteral("提示"), Prompt::Critical, Prompt::Ok,
                             this);
            return false;
        }
    } catch (const DbError& e) {
        showError(kList, QStringLiteral("del"), e.text(), this);
        return false;
    }
    return true;
}

void CaoZuoYuan::PushButton_Click(int index)
{
    // The administrator is recognised by name, not by id.
    const bool admin = selectedName() == OperatorStore::administratorName();
    // Without a row only 添加 and 退出 have something to act on.
    if (index >= operatorcmd::Rename && index <= operatorcmd::Password && m_grid1->currentRow() < 0)
        return;
    switch (index) {
    case operatorcmd::Add: {
        // This window is passed twice: first as the list to reload after saving, then as the Qt
        // parent. The dialog can live on the stack because exec returns only when it closes.
        CaoZuoYuanAdd add(m_db, this, this);
        add.openForAdd();
        add.exec();
        break;
    }
    case operatorcmd::Rename: {
        if (admin) {
            prompt().message(QStringLiteral("不允许修改[系统管理员]这个用户名！"), QStringLiteral("提示"),
                             Prompt::Critical, Prompt::Ok, this);
            return;
        }
        CaoZuoYuanAdd edit(m_db, this, this);
        edit.openForEdit(selectedId(), selectedName());
        edit.exec();
        break;
    }
    case operatorcmd::Delete:
        if (prompt().message(QStringLiteral("确实要删除吗？"), QStringLiteral("提示"), Prompt::Information,
                             Prompt::YesNo, this)
            != Prompt::AnswerYes)
            return;
        if (del())
            jiazai();
        break;
    case operatorcmd::Rights: {
        if (admin) {
            prompt().message(QStringLiteral("[系统管理员]拥有所有权限，无需设置！"), QStringLiteral("提示"),
                             Prompt::Critical, Prompt::Ok, this);
            return;
        }
        QuanXian rights(m_db, selectedId(), selectedName(), this);
        rights.exec();
        break;
    }
    case operatorcmd::Password: {
        // MiMa takes the name before the id, while QuanXian above takes the id first. Both are
        // strings, so the compiler would not notice a swap.
        MiMa password(m_db, selectedName(), selectedId(), this);
        password.exec();
        break;
    }
    case operatorcmd::Close:
        reject();
        break;
    default:
        break;
    }
}

// Call openForAdd or openForEdit before exec; until then both save buttons are visible. The list
// may be null, in which case nothing is reloaded.
CaoZuoYuanAdd::CaoZuoYuanAdd(Database& db, CaoZuoYuan* list, QWidget* parent)
    : QDialog(parent), m_db(db), m_list(list)
{
    setObjectName(kAdd);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("操作员姓名"), this));
    for (int i = 0; i < operatorbox::Count; ++i) {
        m_text[i] = new QLineEdit(this);
        m_text[i]->setObjectName(QStringLiteral("text_%1").arg(i));
    }
    // Carries the operator's id from openForEdit to updateCP without showing it.
    m_text[operatorbox::Id]->setVisible(false);
    greenWhileFocused(m_text[operatorbox::Name]);
    row->addWidget(m_text[operatorbox::Name], 1);
    root->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const char* captions[operatordlgcmd::Count] = {"保存", "退出", "保存修改"};
    for (int i = 0; i < operatordlgcmd::Count; ++i) {
        m_command[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        m_command[i]->setObjectName(QStringLiteral("Command_%1").arg(i));
        m_command[i]->setAutoDefault(false);
        connect(m_command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
    }
    // The layout order differs from the index order: both save buttons come before the close
    // button, so whichever one is visible stands to its left.
    buttons->addWidget(m_command[operatordlgcmd::Save]);
    buttons->addWidget(m_command[operatordlgcmd::SaveChanges]);
    buttons->addWidget(m_command[operatordlgcmd::Close]);
    root->addLayout(buttons);
    // Tab skips hidden buttons, so when editing it goes from the name to the close button and then
    // to the save-changes button.
    setTabOrder(m_text[operatorbox::Name], m_command[operatordlgcmd::Save]);
    setTabOrder(m_command[operatordlgcmd::Save], m_command[operatordlgcmd::Close]);
    setTabOrder(m_command[operatordlgcmd::Close], m_command[operatordlgcmd::SaveChanges]);
    m_text[operatorbox::Name]->setFocus();
    resize(320, 100);
}

QPushButton* CaoZuoYuanAdd::command(int index) const
{
    return index >= 0 && index < operatordlgcmd::Count ? m_command[index] : nullptr;
}

void CaoZuoYuanAdd::openForAdd()
{
    setWindowTitle(QStringLiteral("增加操作员"));
    m_command[operatordlgcmd::SaveChanges]->setVisible(false);
    m_command[operatordlgcmd::Save]->setVisible(true);
}

void CaoZuoYuanAdd::openForEdit(const QString& id, const QString& name)
{
    setWindowTitle(QStringLiteral("修改操作员"));
    m_text[operatorbox::Id]->setText(id);
    m_text[operatorbox::Name]->setText(name);
    m_command[operatordlgcmd::SaveChanges]->setVisible(true);
    m_command[operatordlgcmd::Save]->setVisible(false);
}

// On a DbError it shows the database's text and returns false; Command_Click then shows a short
// message of its own, so the user sees two.
bool CaoZuoYuanAdd::insertCP()
{
    try {
        OperatorStore(m_db).add(m_text[operatorbox::Name]->text());
    } catch (const DbError& e) {
        showError(kAdd, QStringLiteral("insertCP"), e.text(), this);
        return false;
    }
    return true;
}

// Needs the id that openForEdit put in the hidden box, which tells the store whom to rename.
bool CaoZuoYuanAdd::updateCP()
{
    try {
        OperatorStore(m_db).rename(m_text[operatorbox::Id]->text(), m_text[operatorbox::Name]->text());
    } catch (const DbError& e) {
        showError(kAdd, QStringLiteral("updateCP"), e.text(), this);
        return false;
    }
    return true;
}

// A failed save returns early and keeps the dialog open, so the typed name is not lost. Only the
// two successful saves reach the reload and accept below the switch.
void CaoZuoYuanAdd::Command_Click(int index)
{
    switch (index) {
    case operatordlgcmd::Save:
        if (!insertCP()) {
            prompt().message(QStringLiteral("添加出错！"), QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
            return;
        }
        break;
    case operatordlgcmd::SaveChanges:
        if (!updateCP()) {
            prompt().message(QStringLiteral("修改出错！"), QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
            return;
        }
        break;
    case operatordlgcmd::Close:
        reject();
        return;
    default:
        return;
    }
    if (m_list)
        m_list->jiazai();
    accept();
}

} // namespace orl
