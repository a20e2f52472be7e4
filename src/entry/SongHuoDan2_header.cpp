// The entry window's header: loading, the new note, the numbering, the header
// lists, the spare fields, the customer picker and the calendar.
#include "entry/SongHuoDan2.h"

#include "services/DanHaoRule.h"
#include "entry/EntryLayout.h"
#include "masterdata/KeHu.h"
#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "platform/text/VbNumber.h"
#include "services/MainModule.h"
#include "services/Log.h"
#include "services/Settings.h"
#include "services/WindowRegistry.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <memory>

namespace orl {

namespace {

const QString kForm = QStringLiteral("SongHuoDan2");

// Sets a flag for the life of the object.
class FlagGuard {
public:
    // The previous value is saved instead of being assumed false, so a guard nested inside another
    // leaves the flag set until the outer one ends.
    explicit FlagGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }
private:
    bool& m_flag;
    bool m_old;
};

} // namespace

// The signals are connected before the first note is built, so the handlers already run while the
// boxes and the grid are being filled. new_DanJu comes before clear_temp because clear_temp takes
// the note number from the number box, which new_DanJu fills.
void SongHuoDan2::Form_Load()
{
    m_loading = true;
    connect(m_text1[notebox::Number], &QLineEdit::textChanged, this, &SongHuoDan2::numberEdited);
    connect(m_text1[notebox::CustomerCode], &QLineEdit::textChanged, this, [this] { customerCodeChanged(); });
    connect(m_command4, &QPushButton::clicked, this, &SongHuoDan2::Command4_Click);
    connect(m_command6, &QPushButton::clicked, this, &SongHuoDan2::Command4_Click);
    m_text1[notebox::CustomerName]->installEventFilter(this);
    connect(m_command5, &QPushButton::clicked, this, &SongHuoDan2::Command5_Click);
    connect(m_ms1, &QTableWidget::currentCellChanged, this, [this] { MS1_EnterCell(); });
    connectEditor();

    new_DanJu();
    init_grid();
    load_combo();
    clear_temp();
    m_loading = false;
}

// Puts a number in the box without moving staged lines. setText emits textChanged before it
// returns, so the guard makes numberEdited leave at once. m_stagedNo then becomes the trimmed
// number, the starting point for the next edit by hand.
void SongHuoDan2::showNumber(const QString& number)
{
    FlagGuard g(m_settingNumber);
    m_text1[notebox::Number]->setText(number);
    m_stagedNo = number.trimmed();
}

// A stored note keeps its number: the box is disabled, and numberEdited and customerCodeChanged
// both return early while the flag is set.
void SongHuoDan2::setStoredNote(bool stored)
{
    m_storedNote = stored;
    set_dh_edit();
}

void SongHuoDan2::new_DanJu()
{
    // Must be cleared before set_dh_edit below, which keeps the number box disabled for a stored
    // note.
    m_storedNote = false;
    m_loadedNo.clear();
    m_noteCustomerMatches = 1;
    m_toldNoCustomerPrice = false;
    {
        // The header is cleared first (客户编码 included), so the number is
        // computed once, for no customer, and nothing staged moves.
        FlagGuard g(m_settingNumber);
        for (int i = notebox::Number + 1; i < notebox::Count; ++i) // every box but the number
            m_text1[i]->clear();
    }
    const QString number = getDanHao2();
    showNumber(number);
    set_dh_edit();
    m_frame4->hide();
    m_label[notetotal::Quantity]->clear();
    m_label[notetotal::Amount]->clear();
    const QDateTime t = now();
    m_text4->setText(t.date().toString(QStringLiteral("yyyy-MM-dd")));
    m_rq1Date = t.date();
    // The calendar may not exist yet; m_rq1Date holds the date either way.
    if (m_rq1)
        m_rq1->setSelectedDate(m_rq1Date);
    m_text1[notebox::CreatedAt]->setText(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_text1[notebox::Creator]->setText(mainState().strYongHuMing);
    m_frmeqh->hide();
    m_frmesk->hide();
    m_frmezf->hide();
    for (int i = 22; i <= 27; ++i)
        m_command1[i]->hide();
    m_text3->hide();
    hideLists();
    preXuHao = 0;
    curXuHao = 0;
    noSave(number);
    strGeShi.clear();
    // The spare fields as set_field_show shows them, read in one statement.
    QStringList fields;
    // Field names count from 1 and kSpare from 0, so k = 0 reads 预备字段1 and k = 6 reads 预备字段7. A
    // field without an entry in the result keeps its present caption and visibility.
    for (int k = 0; k < 7; ++k)
        fields << QStringLiteral("预备字段%1").arg(k + 1);
    const QHash<QString, FieldShow> shows = readFieldShows(m_db, QStringLiteral("T_开单_主信息"), fields);
    for (int k = 0; k < 7; ++k)
        if (const auto f = shows.constFind(fields[k]); f != shows.cend())
            showField(notebox::kSpare[k], *f);
}

void SongHuoDan2::load_combo()
{
    for (int i = 0; i < notelist::Count; ++i) {
        QComboBox* c = m_combo1[i];
        c->clear();
        // The blank entry goes in before the query, so a list that fails to load still offers an
        // empty choice, and the loop carries on with the next list.
        c->addItem(QString());
        try {
            c->addItems(headerList(m_db, i));
        } catch (const DbError& e) {
            showError(kForm, QStringLiteral("load_combo"), e.text(), this);
        }
        c->setCurrentIndex(0);
    }
}

// Returns true in every case, including an index out of range, a missing label or no setting
// found, so the result says nothing about whether the field changed.
bool SongHuoDan2::set_field_show(const QString& table, const QString& field, int index)
{
    if (index < 0 || index >= 24 || !m_label8[index])
        return true;
    if (const auto f = readFieldShow(m_db, table, field))
        showField(index, *f);
    return true;
}

void SongHuoDan2::showField(int index, const FieldShow& f)
{
    m_label8[index]->setVisible(f.show);
    m_text1[index]->setVisible(f.show);
    // A hidden field keeps its old caption.
    if (f.show)
        m_label8[index]->setText(f.caption);
}

void SongHuoDan2::set_dh_edit()
{
    // A missing or unreadable setting counts as its default, -1 (editable).
    const QString v = getDanJuCanShu(m_db, QStringLiteral("可修改单号"));
    // A value of "-1" leaves the number editable and "0" locks it; text that is not a number
    // counts as the default.
    const bool editable = !vbIsNumeric(v) || vbVal(v).value_or(-1.0) == -1.0;
    m_text1[notebox::Number]->setEnabled(editable && !m_storedNote);
}

QString SongHuoDan2::get_kehu_code(const QString& customerId)
{
    return customerCode(m_db, customerId);
}

// A number the rule cannot give is said and logged: the box stays empty,
// and the save asks for a number.
QString SongHuoDan2::getDanHao2()
{
    DanHaoRule rule(m_db, [] { return now().date(); });
    try {
        return rule.getDanHao2(m_text1[notebox::CustomerCode]->text());
    } catch (const DbError& e) {
        write_log(kForm, QStringLiteral("getDanHao2"), e.text());
        showError(kForm, QStringLiteral("getDanHao2"), e.text(), this);
        return QString();
    }
}

void SongHuoDan2::numberEdited(const QString& text)
{
    if (m_settingNumber || m_storedNote)
        return;
    // The note's staged lines follow its number.
    const QString to = text.trimmed();
    // Both sides are trimmed, so typing a space after the number moves nothing.
    if (to == m_stagedNo)
        return;
    try {
        m_staging.renumber(m_stagedNo, to);
        // Reached only when renumber did not throw. After a failure m_stagedNo still names the old
        // number, and the next edit tries again from there. Going from "12" to "123" calls
        // renumber("12", "123").
        m_stagedNo = to;
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("Text1_Change"), e.text(), this);
    }
}

void SongHuoDan2::customerCodeChanged()
{
    if (m_settingNumber || m_storedNote)
        return;
    // Only a numbering rule containing [CN] gives a new number when the customer code changes. The
    // text is set without the guard on purpose of the signal: numberEdited runs and carries the
    // staged lines over to the new number.
    if (getDanJuCanShu(m_db, QStringLiteral("组合规则")).contains(QLatin1String("[CN]")))
        m_text1[notebox::Number]->setText(getDanHao2());
}

void SongHuoDan2::Command4_Click()
{
    // The callback captures this window, so the window must still exist when a customer is chosen.
    KeHu::choose(QStringLiteral("SongHuoDan"), nullptr, [this](const KeHuRecord& c) { fillCustomer(c); });
    m_text3->hide();
}

void SongHuoDan2::fillCustomer(const KeHuRecord& c)
{
    m_text1[notebox::CustomerName]->setText(c.name);
    m_text1[notebox::Address]->setText(c.address);
    m_text1[notebox::Contact]->setText(c.contact);
    m_text1[notebox::Phone]->setText(c.phone);
    m_text1[notebox::Remark]->setText(c.remark);
    m_text1[notebox::CustomerId]->setText(c.idText());
    m_combo1[notelist::Vehicle]->setEditText(c.vehicle);
    m_combo1[notelist::Salesman]->setEditText(c.salesperson);
    m_combo1[notelist::Payment]->setEditText(c.payment);
    // Set last, because a changed code runs customerCodeChanged at once and may renumber the note;
    // the other customer boxes are already filled by then.
    m_text1[notebox::CustomerCode]->setText(c.code);
}

// Maps a database row onto KeHuRecord so both sources share one filling order. A column absent
// from the row reads as empty text, and an absent or non-numeric 编号 becomes 0.
void SongHuoDan2::fillCustomer(const QSqlRecord& r)
{
    auto v = [&r](const char* name) { return r.value(QString::fromUtf8(name)).toString(); };
    KeHuRecord c;
    c.name = v("客户名称");
    c.address = v("地址");
    c.contact = v("联系人");
    c.phone = v("联系电话");
    c.remark = v("备注");
    c.id = r.value(QStringLiteral("编号")).toLongLong();
    c.vehicle = v("送货车号");
    c.salesperson = v("业务员");
    c.payment = v("付款方式");
    c.code = v("客户编码");
    fillCustomer(c);
}

// The button toggles: a second click closes the calendar without touching the date box.
void SongHuoDan2::Command5_Click()
{
    QCalendarWidget* calendar = rq1();
    if (calendar->isVisible()) {
        calendar->hide();
        return;
    }
    placeCalendar();
    calendar->show();
    // Brings the calendar above sibling widgets that would otherwise cover it.
    calendar->raise();
    calendar->setFocus();
}

void SongHuoDan2::rq1_Click(const QDate& date)
{
    // Uses the same yyyy-MM-dd form that new_DanJu writes, so the box reads alike whether the date
    // was preset or picked.
    m_text4->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    rq1()->hide();
}

} // namespace orl
