/*
 * Takes one customer's price for one product from the user and saves it through KeHuDanJiaStore.
 * The constructor builds the boxes and buttons once; openForAdd or openForEdit must follow, since
 * they set the hidden product code and leave just one of the two save buttons visible. Either save
 * first lets priceRefused judge the price, then calls the store and hands its answer to finish,
 * which reports it and closes the dialog only on success. m_openedCode and m_shownPrice carry the
 * opened state over to saveChanges.
 */
#include "masterdata/DanJiaByKeHuAdd.h"

#include "masterdata/KeHu.h"
#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "platform/Twips.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kSource = QStringLiteral("DanJiaByKeHuAdd");
} // namespace

DanJiaByKeHuAdd::DanJiaByKeHuAdd(QWidget* parent) : DanJiaByKeHuAdd(conn(), parent) {}

DanJiaByKeHuAdd::DanJiaByKeHuAdd(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("DanJiaByKeHuAdd"));
    setWindowTitle(QStringLiteral("新客户单价"));
    resize(px(5400), px(4200));

    auto* form = new QGridLayout;
    // Creates a box and files it under its index. Later code looks boxes up in m_text1 and uses
    // the pointer untested, so every index it asks for must be created here.
    const auto box = [this](int index) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("text1_%1").arg(index));
        m_text1.insert(index, e);
        return e;
    };
    form->addWidget(new QLabel(QStringLiteral("客户名称"), this), 0, 0);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(box(custpricebox::CustomerName), 1);
    auto* pick = new QPushButton(QStringLiteral("…"), this);
    pick->setObjectName(QStringLiteral("PushButton1_4"));
    pick->setToolTip(QStringLiteral("选择客户"));
    pick->setFixedWidth(28);
    // Push buttons in a QDialog are auto-default, so Enter in a line edit could press one. It is
    // switched off here and for the buttons below, so Enter neither opens the picker nor saves.
    pick->setAutoDefault(false);
    m_push.insert(custpricecmd::PickCustomer, pick);
    nameRow->addWidget(pick);
    form->addLayout(nameRow, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("客户编码"), this), 1, 0);
    form->addWidget(box(custpricebox::CustomerCode), 1, 1);
    form->addWidget(new QLabel(QStringLiteral("单    价"), this), 2, 0);
    form->addWidget(box(custpricebox::Price), 2, 1);
    form->addWidget(new QLabel(QStringLiteral("备    注"), this), 3, 0, Qt::AlignTop);
    // This box stays outside m_text1, which holds only QLineEdit, so text1(2) answers null despite
    // the object name text1_2.
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("text1_2"));
    // Tab moves to the next field instead of entering a tab character in the remark.
    m_remark->setTabChangesFocus(true);
    form->addWidget(m_remark, 3, 1);
    // The product the price belongs to; written by the opener only.
    m_text2 = new QLineEdit(this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->hide();
    // Name and code come from the picker, so the two stay a pair.
    m_text1.value(custpricebox::CustomerName)->setReadOnly(true);
    // Read-only blocks typing only; setText from the picker and the openers still works.
    m_text1.value(custpricebox::CustomerCode)->setReadOnly(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Indexed by the custpricecmd values 0 to 2, so the order must match the enum. The loop ends
    // at Cancel because PickCustomer is 4, past the end of this array, and its button already
    // exists.
    const char* captions[] = {"保存增加", "保存修改", "取消"};
    for (int i = custpricecmd::SaveNew; i <= custpricecmd::Cancel; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("PushButton1_%1").arg(i));
        b->setAutoDefault(false);
        m_push.insert(i, b);
        buttons->addWidget(b);
    }

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form, 1);
    outer->addLayout(buttons);

    connect(m_push.value(custpricecmd::SaveNew), &QPushButton::clicked, this, &DanJiaByKeHuAdd::saveNew);
    connect(m_push.value(custpricecmd::SaveChanges), &QPushButton::clicked, this, &DanJiaByKeHuAdd::saveChanges);
    // Cancel closes without emitting saved(), so a listener hears of successful saves only.
    connect(m_push.value(custpricecmd::Cancel), &QPushButton::clicked, this, &QDialog::reject);
    connect(pick, &QPushButton::clicked, this, &DanJiaByKeHuAdd::chooseCustomer);
    clear_inputs();
}

DanJiaByKeHuAdd::~DanJiaByKeHuAdd() = default;

// Empties the visible boxes only. The product code, m_openedCode and m_shownPrice are left to the
// openers.
void DanJiaByKeHuAdd::clear_inputs()
{
    // as_const keeps the loop from detaching the hash, which could copy it if it were shared.
    for (QLineEdit* e : std::as_const(m_text1))
        e->clear();
    m_remark->clear();
}

void DanJiaByKeHuAdd::openForAdd(const QString& chanPinBianHao)
{
    // Clearing comes first so that nothing from an earlier opening remains. m_shownPrice may keep
    // an old value, because saveNew does not look at it.
    clear_inputs();
    m_openedCode.clear();
    m_text2->setText(masterdata::trimBlanks(chanPinBianHao));
    m_push.value(custpricecmd::SaveNew)->show();
    m_push.value(custpricecmd::SaveChanges)->hide();
    m_push.value(custpricecmd::PickCustomer)->setFocus(); // the customer comes first
}

void DanJiaByKeHuAdd::openForEdit(const KeHuDanJiaRow& row)
{
    // Must run before the boxes are filled, or it would wipe the values from row.
    clear_inputs();
    m_text1.value(custpricebox::CustomerName)->setText(row.keHuMingCheng);
    // The price as stored, every decimal it holds; a save writes it back
    // only when it was edited.
    m_shownPrice = row.danJia;
    m_text1.value(custpricebox::Price)->setText(row.danJia);
    m_remark->setPlainText(row.beiZhu);
    m_text1.value(custpricebox::CustomerCode)->setText(row.keHuBianMa);
    m_text2->setText(row.chanPinBianHao);
    // Kept apart from the code box, which the picker can overwrite before the save.
    m_openedCode = row.keHuBianMa;
    m_push.value(custpricecmd::SaveNew)->hide();
    m_push.value(custpricecmd::SaveChanges)->show();
    m_text1.value(custpricebox::Price)->setFocus();
}

void DanJiaByKeHuAdd::chooseCustomer()
{
    // The callback captures this, so the dialog has to be alive when it runs. It sets code and
    // name from the same record, so the pair cannot mix two customers.
    KeHu::choose(QStringLiteral("DanJiaByKeHuAdd"), this, [this](const KeHuRecord& c) {
        m_text1.value(custpricebox::CustomerCode)->setText(c.code);
        m_text1.value(custpricebox::CustomerName)->setText(c.name);
    });
}

// Turns the store's answer into a message; true means saved and closed. Duplicate and Missing
// return early with the boxes untouched, so the user can correct the entry or cancel. The switch
// has no default: a Save value added later needs its own case, or it would be reported as success.
bool DanJiaByKeHuAdd::finish(KeHuDanJiaStore::Save result, const QString& procedure)
{
    switch (result) {
    case KeHuDanJiaStore::Save::Duplicate:
        prompt().message(QStringLiteral("对于此产品，该客户的单价已经设置，不能重复设置。"), QStringLiteral("提示"),
                         Prompt::Exclamation, Prompt::Ok, this);
        return false;
    case KeHuDanJiaStore::Save::Missing:
        showError(kSource, procedure, QStringLiteral("这条客户单价已不存在（可能已被删除），没有修改。"), this);
        return false;
    case KeHuDanJiaStore::Save::Done:
        break;
    }
    prompt().message(QStringLiteral("操作成功"), QStringLiteral("提示"), Prompt::Information, Prompt::Ok, this);
    // saved() goes out before accept(), so a directly connected slot has finished by the time the
    // dialog closes.
    emit saved();
    accept();
    return true;
}

bool DanJiaByKeHuAdd::priceRefused(bool edited)
{
    QLineEdit* box = m_text1.value(custpricebox::Price);
    // An unedited price yields nullopt without being judged, so an old price that today's rules
    // would refuse does not block a change of remark or customer.
    const auto why = edited ? customerPriceProblem(box->text()) : std::nullopt;
    if (!why)
        return false;
    prompt().message(*why, QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
    box->setFocus();
    return true;
}

bool DanJiaByKeHuAdd::saveNew()
{
    // A new price has no stored value to fall back on, so it is judged whatever the box holds,
    // even when empty.
    if (priceRefused(true))
        return false;
    try {
        return finish(KeHuDanJiaStore(m_db).add(m_text2->text(), m_text1.value(custpricebox::CustomerCode)->text(),
                                                m_text1.value(custpricebox::Price)->text(), m_remark->toPlainText()),
                      QStringLiteral("insert_kdj"));
    } catch (const DbError& e) {
        // A database error leaves the dialog open with the input intact for another try.
        showError(kSource, QStringLiteral("insert_kdj"), e.text(), this);
        return false;
    }
}

bool DanJiaByKeHuAdd::saveChanges()
{
    // The comparison is by text, not by number. If the box opened with 12.5, then 12.50 counts as
    // edited, while typing something else and going back to 12.5 does not.
    const QString price = m_text1.value(custpricebox::Price)->text();
    // A price left as opened is kept as stored, whatever it holds.
    const bool edited = price != m_shownPrice;
    if (priceRefused(edited))
        return false;
    try {
        // The old and the new customer code are both passed. If the price was opened for customer
        // A and B was then picked, the store gets A as the opened code and B as the code to save.
        // nullopt stands for an unedited price.
        return finish(KeHuDanJiaStore(m_db).update(m_text2->text(), m_openedCode, m_text1.value(custpricebox::CustomerCode)->text(),
                                                   edited ? std::optional(price) : std::nullopt,
                                                   m_remark->toPlainText()),
                      QStringLiteral("up_kdj"));
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("up_kdj"), e.text(), this);
        return false;
    }
}

} // namespace orl
