/*
 * Adds a product or edits an existing one in a single dialog, whose mode is set by calling
 * openForAdd() or openForEdit() after construction and before exec(). Either save gathers the
 * boxes through input(), has them checked, writes them through ChanPinStore, and then reloads the
 * product list. The texts shown for price and cost at opening are remembered, so that an edit can
 * tell a changed box from an untouched one. After 保存并新增 the dialog returns to its starting state
 * for the next product; the other saves close it.
 */
#include "masterdata/ChanPinAdd.h"

#include "masterdata/ChanPin.h"
#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "platform/Twips.h"
#include "services/Permission.h"
#include "services/Pinyin.h"
#include "services/Settings.h"
#include "services/TextServices.h"
#include "services/WindowRegistry.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
// The new product's default, as it comes first in the list. Both texts are stored as they stand
// and matched again by openForEdit.
const QString kStatusActive = QStringLiteral("有效");
const QString kStatusInactive = QStringLiteral("无效");
} // namespace

ChanPinAdd::ChanPinAdd(QWidget* parent) : ChanPinAdd(conn(), parent) {}

// The controls must exist before loadSteps() fills them. All four buttons are still visible
// afterwards; openForAdd() or openForEdit() picks the ones that fit.
ChanPinAdd::ChanPinAdd(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("ChanPinAdd"));
    build();
    loadSteps();
}

ChanPinAdd::~ChanPinAdd() = default;

void ChanPinAdd::build()
{
    setWindowTitle(QStringLiteral("增加产品资料"));
    resize(px(6600), px(8400));

    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    m_label2 = new QLabel(QStringLiteral("以下项目中带*的为必填项目"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    top->addWidget(m_label2);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("序号："), this));
    m_text2 = new QLineEdit(this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    // Shows the record key and cannot be typed into, because save_edit reads the key back from
    // this box.
    m_text2->setEnabled(false);
    m_text2->setMaximumWidth(100);
    top->addWidget(m_text2);
    outer->addLayout(top);

    // Files each line box under its productbox index, by which boxText, setBoxText and the focus
    // in check_input find it. The remark box is no QLineEdit and is handled apart from this table.
    auto lineBox = [this](int index) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Text1_%1").arg(index));
        m_text1.insert(index, e);
        return e;
    };
    auto label = [this](const QString& caption, bool required = false) {
        auto* l = new QLabel(caption, this);
        if (required)
            l->setStyleSheet(QStringLiteral("color: red;"));
        return l;
    };

    auto* form = new QGridLayout;
    int row = 0;
    form->addWidget(label(QStringLiteral("产品编号：")), row, 0);
    form->addWidget(lineBox(productbox::Code), row, 1);
    form->addWidget(label(QStringLiteral("拼音码：")), row, 2);
    form->addWidget(lineBox(productbox::Pinyin), row, 3);
    ++row;
    form->addWidget(label(QStringLiteral("*产品名称："), true), row, 0);
    form->addWidget(lineBox(productbox::Name), row, 1, 1, 3);
    ++row;
    form->addWidget(label(QStringLiteral("规格：")), row, 0);
    form->addWidget(lineBox(productbox::Spec), row, 1, 1, 3);
    ++row;
    m_combo2 = new QComboBox(this);
    m_combo2->setObjectName(QStringLiteral("Combo2"));
    m_combo2->setEditable(true);
    // A typed unit remains as the box's text, without Enter adding it to the choices. input()
    // takes the current text, so a unit outside the list can be saved.
    m_combo2->setInsertPolicy(QComboBox::NoInsert);
    form->addWidget(label(QStringLiteral("单位：")), row, 0);
    form->addWidget(m_combo2, row, 1, 1, 3);
    ++row;
    form->addWidget(label(QStringLiteral("*单价：")), row, 0);
    form->addWidget(lineBox(productbox::Price), row, 1, 1, 3);
    ++row;
    form->addWidget(label(QStringLiteral("*成本价：")), row, 0);
    form->addWidget(lineBox(productbox::Cost), row, 1, 1, 3);
    ++row;
    m_combo1 = new QComboBox(this);
    // Not editable, unlike the other two combo boxes, so a state can be chosen only from its
    // entries.
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    form->addWidget(label(QStringLiteral("状态：")), row, 0);
    form->addWidget(m_combo1, row, 1, 1, 3);
    ++row;
    m_combo3 = new QComboBox(this);
    m_combo3->setObjectName(QStringLiteral("Combo3"));
    m_combo3->setEditable(true);
    m_combo3->setInsertPolicy(QComboBox::NoInsert);
    form->addWidget(label(QStringLiteral("产品类别：")), row, 0);
    form->addWidget(m_combo3, row, 1, 1, 3);
    ++row;
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("Text1_7"));
    m_remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of putting a tab character into the remark.
    m_remark->setTabChangesFocus(true);
    form->addWidget(label(QStringLiteral("备注：")), row, 0, Qt::AlignTop);
    form->addWidget(m_remark, row, 1, 1, 3);
    outer->addLayout(form, 1);

    // Button bar; 保存修改 takes the place of 保存并新增.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(frame);
    // A caption's place here becomes the button's index and so the value command1Click switches
    // on; reordering the captions would attach them to the wrong action. The order on the bar is
    // set separately below.
    const QStringList captions{QStringLiteral("保存并新增"), QStringLiteral("保存后退出"), QStringLiteral("退出"),
                               QStringLiteral("保存修改")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(captions.at(i), frame);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Keeps Enter in one of the boxes from pressing a button and saving too early.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { command1Click(i); });
        m_command1.insert(i, b);
    }
    bar->addStretch(1);
    bar->addWidget(m_command1.value(productdlgcmd::SaveChanges));
    bar->addWidget(m_command1.value(productdlgcmd::SaveAndNew));
    bar->addWidget(m_command1.value(productdlgcmd::SaveAndClose));
    bar->addWidget(m_command1.value(productdlgcmd::Cancel));
    bar->addStretch(1);
    outer->addWidget(frame);

    // The pinyin code follows every change of the name (also one made by
    // the opener, so an opener writes the stored code after the name).
    connect(m_text1.value(productbox::Name), &QLineEdit::textChanged, this, [this](const QString& name) {
        // Replaces the code at each change of the name, a hand-typed one included, so a code of
        // one's own has to be entered after the name. An emptied name empties the code without
        // calling getPY.
        m_text1.value(productbox::Pinyin)->setText(name.isEmpty() ? QString() : getPY(name));
    });
}

// The state the dialog starts in, and returns to after 保存并新增.
void ChanPinAdd::loadSteps()
{
    // Emptied first because this runs again after each 保存并新增; otherwise the two states would stand
    // in the list twice after the second run.
    m_combo1->clear();
    m_combo1->addItems({kStatusActive, kStatusInactive});
    m_combo1->setCurrentIndex(0);
    fill_lists();
    // as_const avoids detaching the shared hash in the loop. The key box and the button visibility
    // are left alone, so a dialog opened for adding stays in that mode.
    for (QLineEdit* e : std::as_const(m_text1))
        e->clear();
    m_remark->clear();
}

void ChanPinAdd::fill_lists()
{
    fillList(m_combo2, QStringLiteral("计量单位"));
    fillList(m_combo3, QStringLiteral("产品类别"));
}

// An empty entry first, then the trimmed names of the kind; the box is left
// empty. A failing query leaves the list with its empty entry and says why.
void ChanPinAdd::fillList(QComboBox* box, const QString& kind)
{
    // The blank entry at index 0 lets the operator go back to no unit or no category after
    // choosing one.
    box->clear();
    box->addItem(QString());
    try {
        // The names are fetched completely before the first is added, so a failure leaves no
        // half-filled list.
        box->addItems(ChanPinStore(m_db).pickList(kind));
    } catch (const DbError& e) {
        showError(QStringLiteral("ChanPinAdd"), QStringLiteral("fill_lists"), e.text(), this);
    }
    box->setCurrentIndex(0);
    box->setEditText(QString());
}

// Leaves the caption alone, as build() has already set the one for adding.
void ChanPinAdd::openForAdd()
{
    m_command1.value(productdlgcmd::SaveAndNew)->setVisible(true);
    m_command1.value(productdlgcmd::SaveAndClose)->setVisible(true);
    m_command1.value(productdlgcmd::SaveChanges)->setVisible(false);
    // For display only: save_add passes no key to the store.
    m_text2->setText(QStringLiteral("自动生成"));
}

// Expects the cleared boxes the constructor leaves. The key travels in the disabled box and both
// shown prices in members, and save_edit and input() later depend on them.
void ChanPinAdd::openForEdit(const ProductRecord& p, const QString& priceFormat)
{
    setWindowTitle(QStringLiteral("修改产品资料"));
    m_command1.value(productdlgcmd::SaveAndNew)->setVisible(false);
    m_command1.value(productdlgcmd::SaveAndClose)->setVisible(false);
    m_command1.value(productdlgcmd::SaveChanges)->setVisible(true);
    m_text1.value(productbox::Code)->setText(p.chanPinBianHao);
    m_text1.value(productbox::Name)->setText(p.chanPinMingCheng);
    m_text1.value(productbox::Pinyin)->setText(p.pinYinMa);
    m_text1.value(productbox::Spec)->setText(p.guiGe);
    m_combo2->setEditText(p.danWei);
    const auto shown = [&](const QString& stored) {
        // Takes out the thousands separators, so that a formatted 1,234.50 stands in the box as
        // 1234.50.
        return format_val_at_least(stored, priceFormat).remove(QLatin1Char(','));
    };
    // Remembers the text as shown, not as stored, since formatting may change it; comparing with
    // the stored text could make an untouched box look edited.
    m_shownPrice = shown(p.danJia);
    m_shownCost = shown(p.chengBenJia);
    m_text1.value(productbox::Price)->setText(m_shownPrice);
    m_text1.value(productbox::Cost)->setText(m_shownCost);
    // The state list offers 有效 and 无效; a stored state that is neither is
    // offered as well, so saving an edit keeps it.
    int state = m_combo1->findText(p.zhuangTai);
    // findText gives -1 for a state not in the list. Added after the two fixed entries, it gets
    // index 3 - 1 = 2 and is selected; an empty state is treated the same way.
    if (state < 0) {
        m_combo1->addItem(p.zhuangTai);
        state = m_combo1->count() - 1;
    }
    m_combo1->setCurrentIndex(state);
    m_combo3->setEditText(p.chanPinLeiBie);
    m_remark->setPlainText(p.beiZhu);
    m_text2->setText(QString::number(p.xuHao));
}

// An index without a box gives the empty text, since the table answers null for an unknown key.
QString ChanPinAdd::boxText(int index) const
{
    if (index == productbox::Remark)
        return m_remark->toPlainText();
    const QLineEdit* e = m_text1.value(index);
    return e ? e->text() : QString();
}

// An unknown index is ignored. Setting the name also rewrites the pinyin code through the signal,
// so a code to be kept is set after the name.
void ChanPinAdd::setBoxText(int index, const QString& text)
{
    if (index == productbox::Remark) {
        m_remark->setPlainText(text);
        return;
    }
    if (QLineEdit* e = m_text1.value(index))
        e->setText(text);
}

// Checks the same values that a save will write, as both come from input(). Only the first problem
// handed back is shown.
bool ChanPinAdd::check_input()
{
    const ProductInput in = input();
    const auto problem = checkProductInput(in.chanPinMingCheng, in.danJia, in.chengBenJia, in.danJiaEdited,
                                           in.chengBenJiaEdited);
    if (!problem)
        return true;
    prompt().message(problem->message, QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
    // The cursor goes to the faulty box once the message is closed; a problem in a box outside the
    // table of line boxes moves no focus.
    if (QLineEdit* e = m_text1.value(problem->box))
        e->setFocus();
    return false;
}

// Reads the boxes without changing them, so check_input and the save can each call it and get the
// same result. The key is not part of it.
ProductInput ChanPinAdd::input() const
{
    ProductInput in;
    in.chanPinBianHao = boxText(productbox::Code);
    in.pinYinMa = boxText(productbox::Pinyin);
    in.chanPinMingCheng = boxText(productbox::Name);
    in.guiGe = boxText(productbox::Spec);
    in.danWei = m_combo2->currentText();
    in.danJia = boxText(productbox::Price);
    in.chengBenJia = boxText(productbox::Cost);
    // A box still showing the stored price was not edited (an add writes
    // both boxes whatever they show).
    in.danJiaEdited = in.danJia != m_shownPrice;
    // Compares text, not numbers: with 12.50 shown, an untouched box is not edited, while 12.5
    // typed over it is, though the amount is equal. In an add the remembered text is empty, so a
    // filled box counts as edited.
    in.chengBenJiaEdited = in.chengBenJia != m_shownCost;
    in.chanPinLeiBie = m_combo3->currentText();
    in.beiZhu = boxText(productbox::Remark);
    in.zhuangTai = m_combo1->currentText();
    return in;
}

// Both saves answer false when the statement failed, after saying why.
bool ChanPinAdd::save_add()
{
    try {
        ChanPinStore(m_db).add(input());
    } catch (const DbError& e) {
        prompt().message(masterdata::failureText(QStringLiteral("ChanPinAdd"), QString(), e.text()),
                         programTitle(), Prompt::NoIcon, Prompt::Ok, this);
        return false;
    }
    return true;
}

// A key that is no number and a failing statement take the same way out: both arrive in the catch,
// are shown, and give false.
bool ChanPinAdd::save_edit()
{
    try {
        bool ok = false;
        // ok tells a failed conversion from a real 0; the text 自动生成 of the add mode, for example,
        // would fail here and update nothing.
        const qint64 key = clean_input(m_text2->text()).toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("序号无效：") + m_text2->text());
        ChanPinStore(m_db).update(key, input());
    } catch (const DbError& e) {
        prompt().message(masterdata::failureText(QStringLiteral("ChanPinAdd"), QString(), e.text()),
                         programTitle(), Prompt::NoIcon, Prompt::Ok, this);
        return false;
    }
    return true;
}

// Prefers the list that opened the dialog and falls back on the registered one. With neither, the
// save stands and nothing is reloaded.
void ChanPinAdd::reloadList()
{
    ChanPin* list = m_list.data();
    if (!list)
        list = windows().instance<ChanPin>(QStringLiteral("ChanPin"));
    if (list)
        list->jiazai();
}

// A failed check or save returns with the boxes still filled, so the operator can correct and try
// again. On a failed save the database text from save_add appears first, then the short message
// here.
void ChanPinAdd::saveNew(bool thenClose)
{
    if (!check_input())
        return;
    if (!save_add()) {
        prompt().message(QStringLiteral("添加出错！"), QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    prompt().message(QStringLiteral("成功！"), QStringLiteral("提示"), Prompt::NoIcon, Prompt::Ok, this);
    reloadList();
    if (thenClose)
        accept();
    else
        loadSteps();
}

void ChanPinAdd::saveChanges()
{
    // Needed here although the 修改 button checks the same right: a double-click in the product list
    // opens this dialog without that check, so an operator without the right may look but not
    // save.
    if (!checkRightOrRefuse(QStringLiteral("产品档案"), QStringLiteral("修改"), this))
        return;
    if (!check_input())
        return;
    if (!save_edit()) {
        prompt().message(QStringLiteral("修改出错！"), QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    prompt().message(QStringLiteral("成功！"), QStringLiteral("提示"), Prompt::NoIcon, Prompt::Ok, this);
    // Reloaded while the dialog is still open, so the list behind it already shows the change when
    // accept() closes it.
    reloadList();
    accept();
}

// The indices come from the order in which build() created the buttons; an unknown one does
// nothing.
void ChanPinAdd::command1Click(int index)
{
    switch (index) {
    case productdlgcmd::SaveAndNew: saveNew(false); break;
    case productdlgcmd::SaveAndClose: saveNew(true); break;
    case productdlgcmd::Cancel: reject(); break;
    case productdlgcmd::SaveChanges: saveChanges(); break;
    default: break;
    }
}

} // namespace orl
