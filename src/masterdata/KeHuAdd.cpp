/*
 * Builds the customer entry form and moves its contents into the customer table. The constructor
 * creates the boxes, ties the initials to the name and ends with load(), which empties the form
 * and fills the drop-downs. A button press goes to command1Click, which runs check_input, then
 * save_add or save_edit; both take the record from values() and hand it to a KeHuStore. The boxes
 * are the only state: the text in the key box decides which row an update hits. A failed check or
 * write returns early and leaves what was typed in place, while a successful one emits saved().
 */
#include "masterdata/KeHuAdd.h"

#include "platform/prompt/Prompt.h"
#include "services/Permission.h"
#include "services/Pinyin.h"
#include "services/SearchText.h"
#include "services/TextServices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {

const QString kSource = QStringLiteral("KeHuAdd");

} // namespace

KeHuAdd::KeHuAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KeHuAdd"));
    setWindowTitle(QStringLiteral("增加客户资料"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    for (int i = 0; i < kBoxCount; ++i) {
        // The Remark slot of m_text1 stays null. Code that walks all twelve indices must therefore
        // use boxText and setBoxText, which divert this index to m_remark.
        if (i == customerbox::Remark)
            continue;
        m_text1[i] = new QLineEdit(this);
        m_text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
    }
    // Disabled for the user only: values() still reads this box, so the number put here by code
    // selects the row that save_edit changes.
    m_text1[customerbox::Id]->setEnabled(false);
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("Text1_9"));
    m_remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this the Tab key would insert a tab character into the remark instead of moving on
    // to the next box of the tab order set below.
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(60);
    for (int i = 0; i < customerlist::Count; ++i) {
        m_combo1[i] = new QComboBox(this);
        m_combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        m_combo1[i]->setEditable(true);
        // Typed text is accepted as a value but does not become a new list entry when Enter is
        // pressed.
        m_combo1[i]->setInsertPolicy(QComboBox::NoInsert);
    }

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("以下项目中红色标注为必填项目"), this);
    hint->setObjectName(QStringLiteral("Label5"));
    top->addWidget(hint);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("序  号"), this));
    m_text1[customerbox::Id]->setMaximumWidth(120);
    top->addWidget(m_text1[customerbox::Id]);
    outer->addLayout(top);

    auto* grid = new QGridLayout;
    int row = 0;
    auto label = [this](const QString& caption, bool red) {
        auto* l = new QLabel(caption, this);
        if (red)
            l->setStyleSheet(QStringLiteral("color: red;"));
        return l;
    };
    // The row counter is captured by reference and advanced by each call, so the order of the
    // calls below is the order of the rows on screen.
    auto addRow = [&](const QString& caption, QWidget* box, bool red = false) {
        grid->addWidget(label(caption, red), row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    };
    addRow(QStringLiteral("客户编码"), m_text1[customerbox::Code], true);
    addRow(QStringLiteral("拼音码"), m_text1[customerbox::Pinyin]);
    addRow(QStringLiteral("客户名称"), m_text1[customerbox::Name], true);
    addRow(QStringLiteral("客户地址"), m_text1[customerbox::Address]);
    addRow(QStringLiteral("联系人"), m_text1[customerbox::Contact]);
    addRow(QStringLiteral("联系电话"), m_text1[customerbox::Phone]);
    addRow(QStringLiteral("送货车号"), m_combo1[customerlist::Vehicle]);
    addRow(QStringLiteral("业务员"), m_combo1[customerlist::Salesman]);
    addRow(QStringLiteral("付款方式"), m_combo1[customerlist::Payment]);
    addRow(QStringLiteral("E-Mail"), m_text1[customerbox::Email]);
    addRow(QStringLiteral("传真"), m_text1[customerbox::Fax]);
    addRow(QStringLiteral("手机"), m_text1[customerbox::Mobile]);
    addRow(QStringLiteral("备注"), m_remark);
    addRow(QStringLiteral("简称"), m_text1[customerbox::ShortName]);
    grid->setColumnMinimumWidth(1, 320);
    outer->addLayout(grid);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* buttons = new QHBoxLayout(frame);
    buttons->addStretch();
    const QString captions[3] = {QStringLiteral("保存"), QStringLiteral("取消"), QStringLiteral("保存修改")};
    // The index is the button's slot and also the number command1Click receives, so the captions
    // must stand in the order of the entrydlgcmd constants.
    for (int i = 0; i < 3; ++i) {
        m_command1[i] = new QPushButton(captions[i], frame);
        m_command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Push buttons in a QDialog are auto-default unless told otherwise; Enter in a one-line
        // box would then press one of them and could save a half-filled form.
        m_command1[i]->setAutoDefault(false);
        connect(m_command1[i], &QPushButton::clicked, this, [this, i] { command1Click(i); });
    }
    // 保存修改 stands where 保存 stands; the opener shows one of them.
    buttons->addWidget(m_command1[entrydlgcmd::Save]);
    buttons->addWidget(m_command1[entrydlgcmd::SaveChanges]);
    buttons->addWidget(m_command1[entrydlgcmd::Cancel]);
    // An opener that changes nothing gets the form for adding; for an edit it has to show this
    // button and hide the other one.
    m_command1[entrydlgcmd::SaveChanges]->setVisible(false);
    outer->addWidget(frame);

    // Name comes before 拼音码 here although the grid shows them the other way round. The initials
    // are generated from the name, so a correction to them has to be typed afterwards.
    QWidget* order[] = {m_text1[customerbox::Code],
                        m_text1[customerbox::Name],
                        m_text1[customerbox::Pinyin],
                        m_text1[customerbox::Address],
                        m_text1[customerbox::Contact],
                        m_text1[customerbox::Phone],
                        m_combo1[customerlist::Vehicle],
                        m_combo1[customerlist::Salesman],
                        m_combo1[customerlist::Payment],
                        m_text1[customerbox::Email],
                        m_text1[customerbox::Fax],
                        m_text1[customerbox::Mobile],
                        m_remark,
                        m_text1[customerbox::ShortName],
                        m_command1[entrydlgcmd::Save],
                        m_command1[entrydlgcmd::SaveChanges],
                        m_command1[entrydlgcmd::Cancel]};
    // Each call links one neighbouring pair, and the pairs have to be set from first to last for
    // the chain to hold.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The initials follow every change of the name; a hand-typed 拼音码 is
    // replaced by the next change.
    connect(m_text1[customerbox::Name], &QLineEdit::textChanged, this, [this](const QString& name) {
        // textChanged fires for setText as well as for typing. Code that fills the boxes must set
        // Name before Pinyin, or the stored initials are overwritten by generated ones; ascending
        // index order does this, Name being 1 and Pinyin 8.
        m_text1[customerbox::Pinyin]->setText(name.isEmpty() ? QString() : getPY(name));
    });

    // Comes last because load() writes to every box and drop-down, which must exist by then.
    load();
}

QLineEdit* KeHuAdd::text1(int index) const
{
    return index >= 0 && index < kBoxCount ? m_text1[index] : nullptr;
}

QString KeHuAdd::boxText(int index) const
{
    if (index == customerbox::Remark) {
        // Line breaks in the system's form (CR LF), as stored and as the
        // other windows show them.
        QString text = m_remark->toPlainText();
        // Folding CR LF to LF first keeps an existing pair from being doubled: "a\r\nb" becomes
        // "a\nb" and then "a\r\nb" again, where the second replacement alone would give
        // "a\r\r\nb".
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return text;
    }
    QLineEdit* e = text1(index);
    return e ? e->text() : QString();
}

void KeHuAdd::setBoxText(int index, const QString& text)
{
    if (index == customerbox::Remark) {
        m_remark->setPlainText(text);
        return;
    }
    if (QLineEdit* e = text1(index))
        e->setText(text);
}

QComboBox* KeHuAdd::combo1(int index) const
{
    return index >= 0 && index < customerlist::Count ? m_combo1[index] : nullptr;
}

QPushButton* KeHuAdd::command1(int index) const
{
    return index >= 0 && index < 3 ? m_command1[index] : nullptr;
}

// Every box empty (the key box too), then the drop-down lists.
void KeHuAdd::load()
{
    // After an add this also wipes the key box, so the id reads as 0 from then on. That does no
    // harm to the next add, because insert does not write the id.
    for (int i = 0; i < kBoxCount; ++i)
        setBoxText(i, QString());
    fill_lists();
}

void KeHuAdd::fill_lists()
{
    KeHuStore store(conn());
    using Reader = QStringList (KeHuStore::*)();
    // Indexed by customerlist, so the readers must stand in the order Vehicle, Salesman, Payment;
    // a swap would fill a box with another box's entries.
    const Reader readers[customerlist::Count] = {&KeHuStore::vehicles, &KeHuStore::salespeople,
                                                 &KeHuStore::paymentMethods};
    for (int i = 0; i < customerlist::Count; ++i) {
        QComboBox* box = m_combo1[i];
        box->clear();
        // The blank entry comes first so that no value is preselected: with the entries A and B
        // the box offers blank, A, B and shows blank. It is added before the read, so it is there
        // even when the read fails.
        box->addItem(QString());
        // Each list has its own try, so one that cannot be read does not keep the others from
        // being filled.
        try {
            const QStringList entries = (store.*readers[i])();
            box->addItems(entries);
            if (!entries.isEmpty())
                box->setCurrentIndex(0);
        } catch (const DbError&) {
            // A list that cannot be read stays empty; the box still takes typed text.
        }
    }
}

KeHuRecord KeHuAdd::values() const
{
    // kind is not set here and stays empty. The stored 客户类型 survives an edit because update does
    // not write that column.
    KeHuRecord c;
    // Text that is no number, such as 自动生成, converts to 0. insert ignores the id, while update
    // uses it to find the row.
    c.id = clean_input(boxText(customerbox::Id)).toLongLong();
    c.name = clean_input(boxText(customerbox::Name));
    c.address = clean_input(boxText(customerbox::Address));
    c.contact = clean_input(boxText(customerbox::Contact));
    c.phone = clean_input(boxText(customerbox::Phone));
    c.email = clean_input(boxText(customerbox::Email));
    c.fax = clean_input(boxText(customerbox::Fax));
    c.mobile = clean_input(boxText(customerbox::Mobile));
    c.initials = clean_input(boxText(customerbox::Pinyin));
    // Only trimmed, because clean_input would drop the line breaks that a multi-line remark needs.
    c.remark = trimBlanks(boxText(customerbox::Remark));
    c.shortName = clean_input(boxText(customerbox::ShortName));
    c.code = clean_input(boxText(customerbox::Code));
    // currentText returns the typed text as well as a chosen entry, so a value outside the list is
    // saved too.
    c.vehicle = m_combo1[customerlist::Vehicle]->currentText();
    c.salesperson = m_combo1[customerlist::Salesman]->currentText();
    c.payment = m_combo1[customerlist::Payment]->currentText();
    return c;
}

// True when the input may be saved. The name is judged as it would be
// stored, so a name of blanks or line breaks only is refused.
bool KeHuAdd::check_input()
{
    if (clean_input(boxText(customerbox::Name)).isEmpty()) {
        warn(QStringLiteral("客户名称不能为空！"), QStringLiteral("提示"), this);
        m_text1[customerbox::Name]->setFocus();
        return false;
    }
    return true;
}

// False when the insert failed (after saying why).
bool KeHuAdd::save_add()
{
    try {
        KeHuStore(conn()).insert(values());
        return true;
    } catch (const DbError& e) {
        // Shows the database's reason; command1Click then adds its own short warning, so one
        // failure gives two messages.
        prompt().message(QStringLiteral("出错了，位置是KeHuAdd.frm") + e.text(), QString(), Prompt::NoIcon,
                         Prompt::Ok, this);
        return false;
    }
}

// False when the update failed (after saying why).
bool KeHuAdd::save_edit()
{
    // The DbError thrown below for zero changed rows is caught by this function's own catch, so a
    // vanished customer and a failed statement are reported the same way.
    try {
        // An update that finds no row (the customer was deleted meanwhile)
        // stored nothing and is reported as a failure.
        if (KeHuStore(conn()).update(values()) == 0)
            throw DbError(QStringLiteral("没有编号为") + clean_input(boxText(customerbox::Id)) + QStringLiteral("的客户"));
        return true;
    } catch (const DbError& e) {
        prompt().message(QStringLiteral("出错了，位置是KeHuAdd.frm") + e.text(), QString(), Prompt::NoIcon,
                         Prompt::Ok, this);
        return false;
    }
}

void KeHuAdd::command1Click(int index)
{
    switch (index) {
    case entrydlgcmd::Save:
        if (!check_input())
            return;
        if (!save_add()) {
            warn(QStringLiteral("添加出错！"), QStringLiteral("提示"), this);
            return;
        }
        prompt().message(QStringLiteral("成功！"), QStringLiteral("提示"), Prompt::NoIcon, Prompt::Ok, this);
        // Empties the form before saved() goes out, so listeners already find it blank. The
        // failure paths above return before this line and keep the input for another try.
        load();
        emit saved();
        return;
    case entrydlgcmd::Cancel:
        reject();
        return;
    case entrydlgcmd::SaveChanges:
        // A double-click on the list opens the dialog without a check, so
        // the right is checked here.
        if (!checkRightOrRefuse(QStringLiteral("客户档案"), QStringLiteral("修改"), this))
            return;
        if (!check_input())
            return;
        if (!save_edit()) {
            warn(QStringLiteral("修改出错！"), QStringLiteral("提示"), this);
            return;
        }
        prompt().message(QStringLiteral("成功！"), QStringLiteral("提示"), Prompt::NoIcon, Prompt::Ok, this);
        // accept() hides the dialog and sets its result, then control comes back here. The saved()
        // signal therefore still goes out, and its directly connected listeners run before an
        // exec() in the opener returns.
        accept();
        emit saved();
        return;
    default:
        return;
    }
}

} // namespace orl
