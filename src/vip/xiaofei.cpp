/*
 * Lets an operator register a member's consumption and shows that operator's earlier records below
 * the entry boxes. The constructor builds the widgets, loads the list and then asks the store
 * whether members and items exist; if not, m_missingLists holds the reason, the entry widgets are
 * disabled and showEvent tells the user once. A save goes from the amount check through add_record
 * to the store, and a success reloads the list. The pickers write into the boxes from outside
 * through setText1, using the vipbox indices.
 */
#include "vip/xiaofei.h"

#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "services/Log.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"
#include "vip/ConsumptionStore.h"
#include "vip/VipList.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orl {

namespace {

// Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text box would
// then click one of them. The object name is what button() searches by.
QPushButton* makeButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* makeBox(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// What the register says when the head office's lists are missing: "" when
// both are there.
QString missingListsText(bool members, bool items)
{
    if (members && items)
        return {};
    // With members absent and items present the first test fails and the second holds, so the text
    // names only VIP会员.
    const QString what = !members && !items ? QStringLiteral("VIP会员和消费项目")
                         : !members         ? QStringLiteral("VIP会员")
                                            : QStringLiteral("消费项目");
    // The line break has a second use: the constructor cuts the text at the first \r\n to get the
    // tooltip, so the first line must make sense alone.
    return QStringLiteral("本数据库中还没有%1。\r\n"
                          "VIP会员和消费项目随总部的数据一起提供，收到总部的数据后才能登记消费。")
        .arg(what);
}

} // namespace

xiaofei::xiaofei(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiaofei"));
    setWindowTitle(QStringLiteral("VIP客户消费登记"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 640);

    auto* heading = new QLabel(QStringLiteral("(VIP客户)消费登记"), this);
    heading->setObjectName(QStringLiteral("Label4"));
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 6);
    hf.setBold(true);
    heading->setFont(hf);

    // Member boxes are filled by the picker only: they look read-only and
    // the Tab key passes them by.
    m_name = makeBox(QStringLiteral("Text1_0"), this);
    m_memberId = makeBox(QStringLiteral("Text1_1"), this);
    for (QLineEdit* e : {m_name, m_memberId}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    }
    m_items = new QPlainTextEdit(this);
    m_items->setObjectName(QStringLiteral("Text1_2"));
    m_items->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_items->setFixedHeight(64);
    m_amount = makeBox(QStringLiteral("Text1_3"), this);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("客户名字"), this), 0, 0);
    form->addWidget(m_name, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("客户编号"), this), 0, 2);
    form->addWidget(m_memberId, 0, 3);
    auto* find = makeButton(QStringLiteral("查找客户"), QStringLiteral("Command1"), this);
    form->addWidget(find, 0, 4);
    form->addWidget(new QLabel(QStringLiteral("消费项目"), this), 1, 0, Qt::AlignTop);
    form->addWidget(m_items, 1, 1, 1, 3);
    auto* findItem = makeButton(QStringLiteral("查找消费项目"), QStringLiteral("Command2"), this);
    form->addWidget(findItem, 1, 4, Qt::AlignTop);
    form->addWidget(new QLabel(QStringLiteral("消费金额"), this), 2, 0);
    form->addWidget(m_amount, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("元（人民币）"), this), 2, 2, 1, 2);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto* save = makeButton(QStringLiteral("提交！保存！"), QStringLiteral("SSCommand1"), this);
    auto* clear = makeButton(QStringLiteral("清空输入框"), QStringLiteral("SSCommand2"), this);
    auto* list = makeButton(QStringLiteral("消费记录表"), QStringLiteral("Command3"), this);
    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(save);
    bar->addWidget(clear);
    bar->addStretch();
    bar->addWidget(list);
    bar->addWidget(m_label3);

    m_grid1 = new ListGrid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->gridModel()->setAlternatingColors(QColor(Qt::white), QColor(242, 242, 242));
    // The widths are tied to column names, so they can be given before load_grid() has read a row.
    vip::setRecordColumnWidths(*m_grid1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(heading, 0, Qt::AlignHCenter);
    outer->addLayout(form);
    outer->addLayout(bar);
    outer->addWidget(m_grid1, 1);

    // The buttons call the public handlers, so code that calls a handler directly takes the same
    // path as a click.
    connect(find, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(findItem, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(save, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
    connect(clear, &QPushButton::clicked, this, [this] { SSCommand2_Click(); });
    connect(list, &QPushButton::clicked, this, [this] { Command3_Click(); });

    // Loaded before the check for members and items, and outside its try block, so the earlier
    // records do not depend on that check.
    load_grid();

    // Without the head office's members and items no record could be made
    // that it would take: the boxes and the save stay closed, the list of
    // earlier records stays readable.
    bool members = false;
    bool items = false;
    // The flags are set one after the other: if hasMembers() answers true and hasItems() then
    // throws, members stays true and only the items are reported missing.
    try {
        vip::ConsumptionStore store(conn());
        members = store.hasMembers();
        items = store.hasItems();
    } catch (const DbError& e) {
        // Lists that cannot be read count as missing: the window stays
        // read-only and says so.
        write_log(QStringLiteral("xiaofei"), QStringLiteral("Form_Load"), e.text());
    }
    m_missingLists = missingListsText(members, items);
    if (!m_missingLists.isEmpty()) {
        // With only the items missing, the tooltip is 本数据库中还没有消费项目。
        const QString reason = m_missingLists.section(QStringLiteral("\r\n"), 0, 0);
        // The element type is spelled out because the list mixes several widget classes. The 消费记录表
        // button and the grid are left out on purpose, since looking at records stays possible.
        for (QWidget* w : std::initializer_list<QWidget*>{m_name, m_memberId, m_items, m_amount, find, findItem, save, clear}) {
            w->setEnabled(false);
            w->setToolTip(reason);
        }
    }
}

xiaofei::~xiaofei() = default;

// Qt sends a show event each time the window is shown again, so m_told limits the message to the
// first one.
void xiaofei::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_missingLists.isEmpty() || m_told)
        return;
    m_told = true;
    // Said over the open window, once it is on screen.
    QTimer::singleShot(0, this, [this] {
        prompt().message(m_missingLists, QStringLiteral("提示"), Prompt::Information, Prompt::Ok, this);
    });
}

// Answers null when no button has that name.
QPushButton* xiaofei::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

// Returns the common base class because the items box is a QPlainTextEdit and the others are
// QLineEdit.
QWidget* xiaofei::text1Box(int index) const
{
    switch (index) {
    case vipbox::MemberName: return m_name;
    case vipbox::MemberId: return m_memberId;
    case vipbox::Items: return m_items;
    case vipbox::Amount: return m_amount;
    default: return nullptr;
    }
}

QString xiaofei::text1(int index) const
{
    if (index == vipbox::Items)
        return m_items->toPlainText();
    // For an unknown index text1Box gives null, the cast keeps it null, and the answer is an empty
    // text. setText1 relies on the same chain to ignore such an index.
    auto* e = qobject_cast<QLineEdit*>(text1Box(index));
    return e ? e->text() : QString();
}

void xiaofei::setText1(int index, const QString& text)
{
    if (index == vipbox::Items) {
        m_items->setPlainText(text);
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(text1Box(index)))
        e->setText(text);
}

void xiaofei::load_grid()
{
    // The list is for looking only: one that cannot be read stays as it was
    // (or empty when read part-way), and the log says why.
    QString error;
    // The operator is read from the main state at each load, so the list follows whoever is
    // current at that moment.
    if (!vip::loadList(*m_grid1, *m_label3, vip::ConsumptionStore::recordList(mainState().strYongHuID), &error))
        write_log(QStringLiteral("xiaofei"), QStringLiteral("load_grid"), error);
}

void xiaofei::Command1_Click()
{
    // Nothing is returned here: the picker's hand() writes boxes 0 and 1 through the window
    // registry.
    windows().showModal(QStringLiteral("KeHuList"), this);
}

void xiaofei::Command2_Click()
{
    windows().showModal(QStringLiteral("XiangMuList"), this);
}

void xiaofei::SSCommand1_Click()
{
    // Checked before anything is stored, so on this path the value_or(0) in add_record never has
    // to supply its zero.
    if (!vip::readAmount(m_amount->text())) {
        prompt().message(QStringLiteral("消费金额必须为数字"), QStringLiteral("错误提示"), Prompt::Exclamation,
                         Prompt::Ok, this);
        m_amount->setFocus();
        return;
    }
    // On failure the user sees two messages, the database's reason from add_record and then this
    // one; the boxes keep their text for another try.
    if (add_record() == 1) {
        prompt().message(QStringLiteral("添加出错！"), QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    prompt().message(QStringLiteral("成功！"), QStringLiteral("提示"), Prompt::NoIcon, Prompt::Ok, this);
    // Reached only after a successful save, so that the new record appears in the list.
    load_grid();
}

// Only a DbError becomes the answer 1; an exception of another type passes through to the caller.
int xiaofei::add_record()
{
    vip::Consumption c;
    c.memberName = m_name->text();
    c.memberId = m_memberId->text();
    c.items = m_items->toPlainText();
    c.amount = vip::readAmount(m_amount->text()).value_or(0);
    try {
        // The record carries both the ID and the name of the current operator; load_grid later
        // selects by the ID.
        vip::ConsumptionStore(conn()).add(c, mainState().strYongHuID, mainState().strYongHuMing);
        return 0;
    } catch (const DbError& e) {
        prompt().message(QStringLiteral("出现异常错误") + e.text(), programTitle(), Prompt::NoIcon, Prompt::Ok, this);
        return 1;
    }
}

void xiaofei::SSCommand2_Click()
{
    if (prompt().message(QStringLiteral("你真的要清空所有数据吗?"), QStringLiteral("提示"), Prompt::Question,
                         Prompt::YesNo, this) != Prompt::AnswerYes)
        return;
    // Runs over indices 0 to 3; setText1 chooses the right widget type for each, and the read-only
    // member boxes are cleared too.
    for (int i = 0; i < vipbox::Count; ++i)
        setText1(i, QString());
}

void xiaofei::Command3_Click()
{
    load_grid();
}

} // namespace orl
