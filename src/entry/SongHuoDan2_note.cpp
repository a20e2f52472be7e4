// The entry window's note road: save, load, browse, find, close, the state
// actions and printing. The database work is NoteStore's and NotePrintJob's.
#include "entry/SongHuoDan2.h"

#include "notes/NotePrintJob.h"
#include "entry/EntryLayout.h"
#include "entry/NoteStore.h"
#include "notes/GeShiList.h"
#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "services/DanHaoRule.h"
#include "services/Log.h"
#include "services/MainModule.h"
#include "services/Permission.h"
#include "services/Settings.h"
#include "services/StateStamps.h"
#include "services/TextServices.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>

namespace orl {

namespace {

const QString kForm = QStringLiteral("SongHuoDan2");

// A store failure as the system's error message, in its procedure's form.
void showStoreError(const StoreError& e, QWidget* parent)
{
    if (e.withParams)
        showErrorParam(kForm, e.procedure, e.text, parent);
    else
        showError(kForm, e.procedure, e.text, parent);
}

// Shows what a save or a header rewrite came to, in the store's order, once
// its transaction has ended; true when it saved.
bool showSaveResult(const SaveResult& result, QWidget* parent)
{
    if (!result.refusal.isEmpty())
        warn(result.refusal, QStringLiteral("提示"), parent);
    if (result.noRight)
        showNoPermission(parent);
    if (result.error)
        showStoreError(*result.error, parent);
    for (const StoreError& e : result.notRemembered)
        showStoreError(e, parent);
    return result.saved();
}

// A stored time or date in the window's format; empty stays empty.
QString timeText(const QSqlRecord& r, const QString& column, const QString& format)
{
    const QString t = valueText(r, column);
    if (t.isEmpty())
        return t;
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return dt.isValid() ? dt.toString(format) : t;
}

} // namespace

NoteHeader SongHuoDan2::noteHeader() const
{
    NoteHeader h;
    h.number = m_text1[notebox::Number]->text();
    h.quantity = m_label[notetotal::Quantity]->text();
    h.amount = m_label[notetotal::Amount]->text();
    h.capitals = m_label[notetotal::Capitals]->text();
    h.createdAt = m_text1[notebox::CreatedAt]->text();
    h.creator = m_text1[notebox::Creator]->text();
    h.customerId = m_text1[notebox::CustomerId]->text();
    h.customerName = m_text1[notebox::CustomerName]->text();
    h.address = m_text1[notebox::Address]->text();
    h.contact = m_text1[notebox::Contact]->text();
    h.phone = m_text1[notebox::Phone]->text();
    h.vehicle = m_combo1[notelist::Vehicle]->currentText();
    h.deliveryDate = m_text4->text();
    h.salesman = m_combo1[notelist::Salesman]->currentText();
    h.payment = m_combo1[notelist::Payment]->currentText();
    h.contract = m_text1[notebox::Contract]->text();
    h.remark = m_text1[notebox::Remark]->text();
    for (int i = 0; i < 7; ++i)
        h.spare[i] = m_text1[notebox::kSpare[i]]->text();
    h.deliveryMethod = m_combo1[notelist::DeliveryMethod]->currentText();
    return h;
}

QList<GridRow> SongHuoDan2::gridRows() const
{
    QList<GridRow> rows;
    for (int r = 1; r < Rows(); ++r)
        rows << gridRow(r);
    return rows;
}

// ---- saving ----

bool SongHuoDan2::check_input()
{
    const auto problem = NoteStore(m_db).check_input(noteHeader(), gridRows());
    if (!problem)
        return true;
    warn(problem->message, QStringLiteral("提示"), this);
    switch (problem->target) {
    case InputProblem::CustomerName:
        m_text1[notebox::CustomerName]->setFocus();
        markCustomerName(QColor(0, 255, 0)); // white again when the box loses the focus
        break;
    case InputProblem::Cell:
        // A column the grid does not show cannot take the cursor: it goes
        // to the row's first column.
        setCol(m_ms1->isColumnHidden(problem->column) ? int(col::ChanPinBianHao) : problem->column);
        setRow(problem->row);
        break;
    case InputProblem::Number:
        m_text1[notebox::Number]->setFocus();
        break;
    case InputProblem::Date:
        m_text4->setFocus();
        break;
    case InputProblem::Amount:
        break;
    }
    return false;
}

SongHuoDan2::Saved SongHuoDan2::saveDanJu(const QString& number)
{
    NoteHeader h = noteHeader();
    h.number = number;
    const SaveResult result =
        NoteStore(m_db).saveDanJu(h, gridRows(), m_storedNote, mainState().strYongHuID, m_staging.unstagedKeys(number));
    if (showSaveResult(result, this))
        return Saved::Yes;
    return result.noRight ? Saved::NoRight : Saved::No;
}

void SongHuoDan2::DanJu_BaoCun()
{
    if (!checkRightOrRefuse(m_db, QStringLiteral("送货开单"), QStringLiteral("填制单据"), this))
        return;
    if (!check_input())
        return;
    const QString number = m_text1[notebox::Number]->text().trimmed();
    const QString customerCode = m_text1[notebox::CustomerCode]->text();
    if (saveDanJu(number) != Saved::Yes) {
        prompt().message(QStringLiteral("操作失败"), QStringLiteral("系统提示"), Prompt::Critical, Prompt::Ok, this);
        return;
    }
    hide_editors();
    if (askYesNo(QStringLiteral("单据保存成功，是否继续开新单？"), QStringLiteral("询问"), this)) {
        new_DanJu();
        init_grid();
        load_combo();
    } else {
        reloadSaved(number, customerCode);
    }
}

SongHuoDan2::Saved SongHuoDan2::saveOnTheWay(const QString& number)
{
    if (!checkRightOrRefuse(m_db, QStringLiteral("送货开单"), QStringLiteral("填制单据"), this))
        return Saved::NoRight;
    if (!check_input())
        return Saved::No;
    return saveDanJu(number);
}

void SongHuoDan2::reloadSaved(const QString& number, const QString& customerCode)
{
    // Start from an empty grid so that exactly the saved lines show.
    init_grid();
    load_data(number);
    // The customer the note was saved for, also where its name no longer
    // names it alone.
    if (m_loadedNo == number && !customerCode.trimmed().isEmpty()) {
        m_text1[notebox::CustomerCode]->setText(customerCode);
        m_noteCustomerMatches = 1;
    }
}

// The question before leaving a note with staged lines. True when the
// caller may go on (saved, or the lines dropped).
bool SongHuoDan2::settleStagedLines(const QString& question, bool leaveOnFailure, QString* saved)
{
    bool failed = false;
    const bool staged = check_temp_db(m_text1[notebox::Number]->text(), &failed);
    // Not knowing whether lines are staged is no leave to drop them.
    if (failed)
        return leaveOnFailure;
    if (!staged)
        return true;
    const auto a = prompt().message(question, QStringLiteral("询问"), Prompt::Question, Prompt::YesNoCancel, this);
    if (a == Prompt::AnswerYes) {
        const QString number = m_text1[notebox::Number]->text().trimmed();
        const Saved done = saveOnTheWay(number);
        if (done == Saved::No)
            return false;
        if (done == Saved::Yes) {
            if (saved)
                *saved = number;
            return true;
        }
        // Changes the operator may not store are dropped: the window goes
        // on with the note as stored.
    }
    if (a == Prompt::AnswerYes || a == Prompt::AnswerNo) {
        noSave(m_text1[notebox::Number]->text());
        return true;
    }
    return false;
}

// ---- loading ----

void SongHuoDan2::load_data(const QString& danHao)
{
    if (!load_main_xx(danHao))
        return;
    dropLeftoverLines();
    load_mx_xx(danHao);
}

// Staged rows under the number just loaded are not in the grid (a crash
// while the note was edited left them): a save would apply them unseen, so
// what the operator sees is what stays.
void SongHuoDan2::dropLeftoverLines()
{
    const QString no = m_text1[notebox::Number]->text().trimmed();
    try {
        const int dropped = m_staging.noSave(no);
        if (dropped > 0)
            write_log(kForm, QStringLiteral("load_data"),
                      QStringLiteral("送货单号%1：丢弃了%2行上次未保存的暂存明细").arg(no).arg(dropped));
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("load_data"), e.text(), this);
    }
}

bool SongHuoDan2::load_main_xx(const QString& number)
{
    QSqlRecord r;
    bool found = false;
    try {
        found = NoteStore(m_db).header(number, &r);
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("load_main_xx"), e.text(), this);
        return false; // no lines under an unread header
    }
    // A number no note has (deleted meanwhile, or typed): the window keeps
    // the note it shows, number, lines and staged rows alike; writing the
    // missing number over it would show those lines under a number they do
    // not belong to, and the load would drop the shown note's staged rows.
    if (!found) {
        warn(QStringLiteral("不存在此送货单号！请重新输入"), QStringLiteral("错误"), this);
        return false;
    }
    m_frmeqh->hide();
    m_frmesk->hide();
    m_frmezf->hide();
    m_loadedNo = valueText(r, QStringLiteral("送货单号"));
    setStoredNote(true);
    showNumber(m_loadedNo);
    // The total quantity is shown like a line quantity: every decimal it holds.
    m_label[notetotal::Quantity]->setText(format_val_at_least(valueText(r, QStringLiteral("数量")), getGeShi(m_db, QStringLiteral("数量格式"))));
    m_label[notetotal::Amount]->setText(format_val(valueText(r, QStringLiteral("金额")), QStringLiteral("#0.00")));
    m_label[notetotal::Capitals]->setText(valueText(r, QStringLiteral("金额大写")));
    m_text1[notebox::CreatedAt]->setText(timeText(r, QStringLiteral("制单时间"), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_text1[notebox::Creator]->setText(valueText(r, QStringLiteral("制单人")));
    showState(r);
    m_text1[notebox::CustomerId]->setText(valueText(r, QStringLiteral("客户编号")));
    m_text1[notebox::CustomerName]->setText(valueText(r, QStringLiteral("客户名称")));
    findNoteCustomer(valueText(r, QStringLiteral("客户编号")), valueText(r, QStringLiteral("客户名称")));
    m_text1[notebox::Address]->setText(valueText(r, QStringLiteral("客户地址")));
    m_text1[notebox::Contact]->setText(valueText(r, QStringLiteral("联系人")));
    m_text1[notebox::Phone]->setText(valueText(r, QStringLiteral("联系电话")));
    m_combo1[notelist::Vehicle]->setCurrentText(valueText(r, QStringLiteral("送货车号")));
    m_text4->setText(timeText(r, QStringLiteral("送货日期"), QStringLiteral("yyyy-MM-dd")));
    m_combo1[notelist::Salesman]->setCurrentText(valueText(r, QStringLiteral("业务员")));
    m_combo1[notelist::Payment]->setCurrentText(valueText(r, QStringLiteral("付款方式")));
    m_text1[notebox::Contract]->setText(valueText(r, QStringLiteral("合同号码")));
    m_text1[notebox::Remark]->setText(valueText(r, QStringLiteral("备注")));
    for (int i = 0; i < 7; ++i)
        m_text1[notebox::kSpare[i]]->setText(valueText(r, QStringLiteral("预备字段%1").arg(i + 1)));
    m_combo1[notelist::DeliveryMethod]->setCurrentText(valueText(r, QStringLiteral("送货方式")));
    return true;
}

// The header keeps the picked customer's 编号 and the name, not the code:
// lines added to the note are priced by that customer's own prices, or,
// for a note without a customer that is still on file, by the prices of
// the one customer with the name. Nothing is written (the note is a stored
// one, so the code does not renumber it).
void SongHuoDan2::findNoteCustomer(const QString& customerId, const QString& name)
{
    CustomerByName c;
    try {
        c = noteCustomer(m_db, customerId, name);
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("load_main_xx"), e.text(), this);
        c.matches = -1;
    }
    m_noteCustomerMatches = c.matches;
    m_text1[notebox::CustomerCode]->setText(c.code);
}

void SongHuoDan2::tellNoCustomerPrice()
{
    // A code in the box (found on loading, or a customer picked since) is
    // the customer's own prices.
    if (!m_storedNote || !clean_input(m_text1[notebox::CustomerCode]->text()).isEmpty() || m_toldNoCustomerPrice
        || getDanJuCanShu(m_db, QStringLiteral("产品单价")) != QLatin1String("2"))
        return;
    m_toldNoCustomerPrice = true;
    const QString name = clean_input(m_text1[notebox::CustomerName]->text());
    QString why;
    if (m_noteCustomerMatches == 0)
        why = QStringLiteral("客户档案中没有客户“%1”").arg(name);
    else if (m_noteCustomerMatches > 1)
        why = QStringLiteral("客户档案中有多个名为“%1”的客户，无法确定用哪一个的单价").arg(name);
    else if (m_noteCustomerMatches == 1)
        why = QStringLiteral("客户“%1”在客户档案中没有客户编码").arg(name);
    else
        why = QStringLiteral("客户“%1”的客户档案没能读取").arg(name);
    prompt().message(why + QStringLiteral("，这张单据没有客户单价可用，新增产品的单价请核对后输入。"),
                     QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
}

void SongHuoDan2::showState(const QSqlRecord& r)
{
    const StateDisplay d = NoteStore::stateDisplay(valueText(r, QStringLiteral("单据状态")));
    if (!d.known)
        return;
    m_label2->setText(d.stamp);
    // A style sheet set again is applied again (a repolish): only on a change.
    const auto restyle = [](QWidget* w, const QString& sheet) {
        if (w->styleSheet() != sheet)
            w->setStyleSheet(sheet);
    };
    restyle(m_label2, QStringLiteral("color: %1;").arg(d.color.name()));
    restyle(m_frame4, QStringLiteral("QFrame#Frame4_0 { border: 2px solid %1; }").arg(d.color.name()));
    m_label2->show();
    m_frame4->show();
    const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    m_text1[notebox::SignedBackBy]->setText(valueText(r, QStringLiteral("签回人")));
    m_text1[notebox::SignedBackAt]->setText(timeText(r, QStringLiteral("签回时间"), stamp));
    m_text1[notebox::PaidBy]->setText(valueText(r, QStringLiteral("收款人")));
    m_text1[notebox::PaidAt]->setText(timeText(r, QStringLiteral("收款时间"), stamp));
    m_text1[notebox::VoidedBy]->setText(valueText(r, QStringLiteral("作废人")));
    m_text1[notebox::VoidedAt]->setText(timeText(r, QStringLiteral("作废时间"), stamp));
    m_frmeqh->setVisible(d.panelQianHui);
    m_frmesk->setVisible(d.panelShouKuan);
    m_frmezf->setVisible(d.panelZuoFei);
    for (int i = 0; i < notecmd::StateCount; ++i) {
        m_command1[notecmd::SignBack + i]->setVisible(d.shown[i]);
        m_command1[notecmd::SignBack + i]->setEnabled(d.enabled[i]);
    }
}

bool SongHuoDan2::load_mx_xx(const QString& number)
{
    QList<QSqlRecord> lines;
    try {
        lines = NoteStore(m_db).lines(number);
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("load_mx_xx"), e.text(), this);
        return false;
    }
    if (lines.isEmpty())
        return true;
    if (lines.size() > 20)
        setRows(int(lines.size()) + 5);
    const QString qtyFormat = getGeShi(m_db, QStringLiteral("数量格式"));
    const QString priceFormat = getGeShi(m_db, QStringLiteral("单价格式"));
    const QString amountFormat = getGeShi(m_db, QStringLiteral("金额格式"));
    // Every line has the same fields: each column's field is found once.
    int field[col::Count] = {};
    for (int c = 1; c < col::Count; ++c)
        field[c] = lines.first().indexOf(c == col::XuHao ? QStringLiteral("序号") : linecell::columnName(c));
    for (int i = 0; i < lines.size(); ++i) {
        const QSqlRecord& r = lines.at(i);
        const int row = i + 1;
        for (int c = 1; c < col::Count; ++c) {
            const QString value = valueText(r.value(field[c]));
            if (c == col::XuHao) {
                setTextMatrix(row, c, value);
                continue;
            }
            if (c == col::ShuLiang)
                setCellValue(row, c, value, format_val_at_least(value, qtyFormat));
            else if (c == col::DanJia)
                setCellValue(row, c, value, format_val_at_least(value, priceFormat));
            else if (c == col::JinE)
                setCellValue(row, c, value, format_val(value, amountFormat));
            else
                setTextMatrix(row, c, value);
        }
    }
    return true;
}

QString SongHuoDan2::getDanHao()
{
    DanHaoRule rule(m_db, [] { return now().date(); });
    try {
        return rule.getDanHao();
    } catch (const DbError& e) {
        write_log(kForm, QStringLiteral("getDanHao"), e.text());
        showErrorParam(kForm, QStringLiteral("getDanHao"), e.text(), this);
        return QString();
    }
}

void SongHuoDan2::reset()
{
    new_DanJu();
    init_grid();
    load_combo();
    m_loadedNo.clear();
}

// ---- browsing and the find ----

bool SongHuoDan2::getqyd(const QString& number)
{
    QString found;
    try {
        found = NoteStore(m_db).previousNumber(number);
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("getqyd"), e.text(), this);
        return false;
    }
    if (found.isEmpty()) {
        warn(QStringLiteral("目前已经是第一条单据了！"), QStringLiteral("提示"), this);
        return false;
    }
    reset();
    load_data(found);
    return true;
}

bool SongHuoDan2::gethyd(const QString& number)
{
    QString found;
    try {
        found = NoteStore(m_db).nextNumber(number);
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("gethyd"), e.text(), this);
        return false;
    }
    if (found.isEmpty()) {
        if (!askYesNo(QStringLiteral("已经是最后一条单据了！\r\n\r\n是否要开一票新单据？"), QStringLiteral("询问"), this))
            return false;
        reset();
        return true;
    }
    reset();
    load_data(found);
    return true;
}

void SongHuoDan2::Button1_Click(int index)
{
    if (index != notetoolcmd::Find)
        return;
    const auto answer = prompt().input(QStringLiteral("请输入送货单号："), QStringLiteral("输入"), QString(), this);
    if (!answer || answer->trimmed().isEmpty())
        return;
    bool stored = false;
    try {
        stored = NoteStore(m_db).check_dh(*answer);
    } catch (const DbError& e) {
        // Shown, then taken as no such note, as for a number not found.
        showError(kForm, QStringLiteral("check_dh"), e.text(), this);
    }
    if (!stored) {
        warn(QStringLiteral("此单号不存在，请重新输入"), QStringLiteral("提示"), this);
        return;
    }
    // Leaving the note: its staged lines are settled first.
    if (!settleStagedLines(QStringLiteral("是否保存数据？")))
        return;
    reset();
    load_data(*answer);
}

// ---- the toolbar ----

void SongHuoDan2::Command1_Click(int index)
{
    const QString number = m_text1[notebox::Number]->text();
    // State actions act on the note that was loaded.
    const QString note = m_loadedNo.isEmpty() ? number.trimmed() : m_loadedNo;
    struct Action {
        int index;
        const char* question;
        const QString& state;
        bool stamp;
    };
    static const Action actions[] = {
        {notecmd::SignBack, "确定要签回当前此单吗？", zhuangtai::YiQianHui, true},
        {notecmd::UndoSignBack, "确定要反签回当前此单吗？", zhuangtai::YiDaYin, false},
        {notecmd::Void, "确定要作废当前此单吗？", zhuangtai::YiZuoFei, true},
        {notecmd::UndoVoid, "确定要反作废当前此单吗？", zhuangtai::WeiDaYin, false},
        {notecmd::CollectPayment, "确定要对当前此单收款吗？", zhuangtai::YiShouKuan, true},
        {notecmd::UndoPayment, "确定要反收款当前此单吗？", zhuangtai::YiQianHui, false},
    };
    switch (index) {
    case notecmd::Save:
        DanJu_BaoCun();
        return;
    case notecmd::Close:
        close();
        return;
    case notecmd::Previous:
    case notecmd::Next: {
        QString saved;
        const QString customerCode = m_text1[notebox::CustomerCode]->text();
        if (!settleStagedLines(QStringLiteral("是否保存数据？"), false, &saved))
            return;
        const bool moved = index == notecmd::Previous ? getqyd(number) : gethyd(number);
        // Saved but staying: the window shows the note as stored, exactly as
        // a load does, so that its lines carry their stored keys and the
        // next save changes it instead of storing it again.
        if (!moved && !saved.isEmpty()) {
            reset();
            reloadSaved(saved, customerCode);
        }
        return;
    }
    default:
        break;
    }
    for (const Action& a : actions) {
        if (a.index != index)
            continue;
        if (!askYesNo(QString::fromUtf8(a.question), QStringLiteral("询问"), this))
            return;
        // State and stamp in one transaction: never a state without its stamp.
        try {
            setNoteState(m_db, a.state, note, a.stamp);
        } catch (const StampError& e) {
            showError(StampError::source(), e.procedure(), e.text(), this);
            return;
        }
        load_main_xx(note);
        return;
    }
}

// ---- printing ----

void SongHuoDan2::PushButton_Click(int index)
{
    bool failed = false;
    const bool staged = check_temp_db(m_text1[notebox::Number]->text(), &failed);
    if (failed)
        return;
    // A change the operator has no right to store is not stored; a stored
    // note is then printed as stored, a new one not at all.
    if (staged) {
        const auto a = prompt().message(QStringLiteral("数据已改动，是否保存数据？"), QStringLiteral("询问"),
                                        Prompt::Question, Prompt::YesNoCancel, this);
        if (a != Prompt::AnswerYes)
            return;
        const QString number = m_text1[notebox::Number]->text().trimmed();
        const QString customerCode = m_text1[notebox::CustomerCode]->text();
        const Saved done = saveOnTheWay(number);
        if (done == Saved::No || (done == Saved::NoRight && !m_storedNote))
            return;
        if (done == Saved::Yes)
            reloadSaved(number, customerCode);
    } else {
        if (!check_input())
            return;
        const SaveResult rewritten = NoteStore(m_db).rewriteHeader(
            noteHeader(), gridRows(), mainState().strYongHuID, m_staging.unstagedKeys(m_text1[notebox::Number]->text()));
        if (!showSaveResult(rewritten, this) && !rewritten.noRight)
            return;
    }
    strGeShi.clear();
    m_strXSDanJia.clear();
    GeShiList::jk2(m_db, this, strGeShi, m_strXSDanJia);
    if (strGeShi.isEmpty())
        return;
    const QString number = m_loadedNo.isEmpty() ? m_text1[notebox::Number]->text().trimmed() : m_loadedNo;
    m_printJob = std::make_unique<NotePrintJob>(m_db, number, strGeShi, NotePrintJob::hidesPrices(m_strXSDanJia));
    m_printJob->setSource(kForm);
    connect(m_printJob.get(), &NotePrintJob::stateChanged, this, [this](const QString&, const QString& state) {
        m_label2->setText(state);
    });
    if (index == noteprintcmd::Preview)
        m_printJob->preview(this);
    else if (index == noteprintcmd::Print)
        m_printJob->print(true, this);
}

// ---- closing ----

void SongHuoDan2::done(int result)
{
    if (!settleStagedLines(QStringLiteral("数据有变动，是否保存数据？"), true))
        return;
    // The next window chooses its print format again.
    strGeShi.clear();
    QDialog::done(result);
}

} // namespace orl
