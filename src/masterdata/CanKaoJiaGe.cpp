/*
 * Shows up to three reference prices for one customer and product and hands back the one the user
 * picks. The customer and product are set first; exec() then has setForm look the prices up and
 * fill the labels before the dialog appears. OK takes the text beside the checked option, keeps it
 * and writes it to the target field if there is one. However the dialog closes, done() clears the
 * customer and product, so they must be set again before the next exec().
 */
#include "masterdata/CanKaoJiaGe.h"

#include "platform/db/Database.h"
#include "platform/Twips.h"
#include "platform/prompt/Prompt.h"
#include "services/Log.h"
#include "services/PriceLookup.h"
#include "services/Settings.h"
#include "services/TextServices.h"

#include <QButtonGroup>
#include <optional>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orl {

namespace {

// The parent owns the label. The minimum width keeps the sunken box visible while it has no text.
QLabel* panelLabel(QWidget* parent, const QString& objectName)
{
    auto* l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(80);
    return l;
}

} // namespace

CanKaoJiaGe::CanKaoJiaGe(QWidget* parent) : CanKaoJiaGe(conn(), parent) {}

CanKaoJiaGe::CanKaoJiaGe(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("CanKaoJiaGe"));
    setWindowTitle(QStringLiteral("参考价格"));
    resize(px(6600), px(4800));

    auto* outer = new QVBoxLayout(this);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("当前客户："), this), 0, 0);
    m_label2.insert(refpricelabel::Customer, panelLabel(this, QStringLiteral("Label2_0")));
    // The customer's name is shown as plain text, so the frame set by panelLabel is taken off
    // again.
    m_label2.value(refpricelabel::Customer)->setFrameShape(QFrame::NoFrame);
    head->addWidget(m_label2.value(refpricelabel::Customer), 0, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("当前商品："), this), 1, 0);
    // The index also gives the grid column, so the panel constants must stay consecutive and in
    // display order.
    for (int i = refpricepanel::Name; i <= refpricepanel::Unit; ++i) {
        m_panel.insert(i, panelLabel(this, QStringLiteral("SSPanel1_%1").arg(i)));
        head->addWidget(m_panel.value(i), 1, 1 + i);
    }
    head->setColumnStretch(1, 2);
    outer->addLayout(head);

    auto* prices = new QGridLayout;
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // The order must follow the option constants, and there must be at least Count captions,
    // because the loop below takes them by index.
    const QStringList captions{QStringLiteral("通用售价："), QStringLiteral("此客户单价："),
                               QStringLiteral("最后一次售价：")};
    // One index ties a row together: option i has button id i and its price label is stored under
    // General + i. setForm and getXuanZeJia rely on this, so the label constants Agreed and Last
    // must follow General in the order of the captions.
    for (int i = 0; i < refpriceoption::Count; ++i) {
        auto* option = new QRadioButton(captions.at(i), this);
        option->setObjectName(QStringLiteral("SSOption_%1").arg(i));
        m_group->addButton(option, i);
        m_option.insert(i, option);
        auto* value = panelLabel(this, QStringLiteral("Label2_%1").arg(i + 1));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_label2.insert(refpricelabel::General + i, value);
        prices->addWidget(option, i, 0);
        prices->addWidget(value, i, 1);
    }
    auto* hint = new QLabel(QStringLiteral("针对当前客户的最后一次售价"), this);
    // Row 2 is the row of the last sale price, which this hint explains.
    prices->addWidget(hint, 2, 2);
    prices->addWidget(new QLabel(QStringLiteral("此客户历史售价："), this), 3, 0);
    prices->setColumnStretch(2, 1);
    outer->addLayout(prices);

    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QVBoxLayout(frame);
    auto* note = new QLabel(QStringLiteral("说明：本界面参考价格，是根据产品编号和客户名称来提取的。务必注意！"), frame);
    note->setWordWrap(true);
    frameLayout->addWidget(note);
    outer->addWidget(frame);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    // The position of a caption is the index passed to pushButtonClick, so the order must match
    // the refpricecmd constants.
    const QStringList buttons{QStringLiteral("确定"), QStringLiteral("取消")};
    for (int i = 0; i < buttons.size(); ++i) {
        auto* b = new QPushButton(buttons.at(i), this);
        b->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        // Without this, Qt makes buttons in a dialog auto-default, and Enter could press one of
        // them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { pushButtonClick(i); });
        m_button.insert(i, b);
        bar->addWidget(b);
    }
    outer->addLayout(bar);
}

CanKaoJiaGe::~CanKaoJiaGe() = default;

// The two values serve different lookups in setForm: the code finds the customer's agreed price,
// the name the last sale price.
void CanKaoJiaGe::setCustomer(const QString& keHuBianMa, const QString& keHuMingCheng)
{
    m_strKhbm = keHuBianMa;
    m_strKhmc = keHuMingCheng;
}

// Only the product number is used to look up prices; the name, specification and unit are just
// displayed.
void CanKaoJiaGe::setProduct(const QString& chanPinBianHao, const QString& chanPinMingCheng, const QString& guiGe,
                             const QString& danWei)
{
    m_strCpbh = chanPinBianHao;
    m_strCpmc = chanPinMingCheng;
    m_strGuige = guiGe;
    m_strDw = danWei;
}

void CanKaoJiaGe::clearOptions()
{
    // An exclusive group cannot uncheck its checked button directly.
    m_group->setExclusive(false);
    for (QRadioButton* o : std::as_const(m_option))
        o->setChecked(false);
    // Exclusive again, so that the next click leaves a single option checked.
    m_group->setExclusive(true);
}

void CanKaoJiaGe::setForm()
{
    clearOptions();
    // Cleared at each start, so that a cancelled run does not leave the price chosen in an earlier
    // one.
    m_chosen.clear();
    m_label2.value(refpricelabel::Customer)->setText(m_strKhmc);
    m_panel.value(refpricepanel::Name)->setText(m_strCpmc);
    m_panel.value(refpricepanel::Spec)->setText(m_strGuige);
    m_panel.value(refpricepanel::Unit)->setText(m_strDw);

    const QString format = getGeShi(m_db, QStringLiteral("单价格式"));
    const QString code = clean_input(m_strCpbh);
    // A price whose lookup failed stays empty (std::nullopt).
    std::optional<QString> general = QStringLiteral("0");
    // The "0" stands only when no lookup runs, that is when the product code is empty; a lookup
    // replaces it with a price or with nothing.
    std::optional<QString> customer = QStringLiteral("0");
    std::optional<QString> last = QStringLiteral("0");
    // A line without a product code names no product: looking up the empty
    // code would show the prices of whichever product happens to have none.
    if (!code.isEmpty()) {
        // A price that cannot be read is said and logged, and its box left
        // empty: never a 0 that looks like a price.
        const auto lookUp = [this](std::optional<QString>& price, const QString& procedure, const auto& read) {
            // Each lookup catches its own error, so one that fails does not keep the other prices
            // from being shown.
            try {
                price = read();
            } catch (const DbError& e) {
                price.reset();
                write_log(QStringLiteral("CanKaoJiaGe"), procedure, e.text());
                showError(QStringLiteral("CanKaoJiaGe"), procedure, e.text(), this);
            }
        };
        lookUp(general, QStringLiteral("getChanPinDanJia"), [&] { return getChanPinDanJia(m_db, code); });
        lookUp(customer, QStringLiteral("getKeHuDanJia"), [&] { return getKeHuDanJia(m_db, m_strKhbm, code); });
        lookUp(last, QStringLiteral("getLastDanJia"),
               [&] { return getLastDanJia(m_db, clean_input(m_strKhmc), code); });
    }
    // A failed lookup becomes an empty text, while a price of "0" is formatted and shown like any
    // other.
    const auto shown = [&format](const std::optional<QString>& price) {
        return price ? format_val_at_least(*price, format) : QString();
    };
    m_label2.value(refpricelabel::General)->setText(shown(general));
    m_label2.value(refpricelabel::Agreed)->setText(shown(customer));
    m_label2.value(refpricelabel::Last)->setText(shown(last));
}

// The labels are filled here, so a dialog opened with show() instead would not have its prices
// looked up.
int CanKaoJiaGe::exec()
{
    setForm();
    return QDialog::exec();
}

// Returns the price as displayed, already formatted. The result is empty when no option is checked
// or when the chosen price could not be read.
QString CanKaoJiaGe::getXuanZeJia() const
{
    QString price;
    for (int i = 0; i < refpriceoption::Count; ++i) {
        if (m_option.value(i)->isChecked())
            price = m_label2.value(refpricelabel::General + i)->text();
    }
    return price;
}

void CanKaoJiaGe::pushButtonClick(int index)
{
    if (index == refpricecmd::Ok) {
        // OK without a checked option gives an empty text, which is written to the target as well
        // and so empties it.
        m_chosen = getXuanZeJia();
        if (m_target)
            m_target->setText(m_chosen);
        // Comes last because accept() runs done(), which closes the dialog and clears its inputs.
        accept();
    } else if (index == refpricecmd::Cancel) {
        reject();
    }
}

// accept() and reject() both end here, and so do Escape and the window's close button, which makes
// it the one place to clear the inputs.
void CanKaoJiaGe::done(int result)
{
    clear_vars();
    QDialog::done(result);
}

// The labels and m_chosen are left alone, so the chosen price can still be read after the dialog
// has closed.
void CanKaoJiaGe::clear_vars()
{
    m_strKhbm.clear();
    m_strKhmc.clear();
    m_strCpbh.clear();
    m_strCpmc.clear();
    m_strGuige.clear();
    m_strDw.clear();
    m_strHH.clear();
}

} // namespace orl
