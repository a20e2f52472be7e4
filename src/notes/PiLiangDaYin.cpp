/*
 * Fills a grid with the notes whose states are ticked and hands the ticked rows to a BatchPrinter.
 * jiazai builds the list from the state boxes; the ticks live in the grid alone, and tickedNumbers
 * reads them back when a batch starts. The batch runs inside pl_print and reports through two
 * callbacks, one for the progress label and one that updates the row of a printed note. As the
 * first callback lets events in, setBusy brackets the run, and the buttons, closeEvent and reject
 * all check m_printing.
 */
#include "notes/PiLiangDaYin.h"

#include "notes/BatchPrint.h"
#include "notes/GeShiList.h"
#include "notes/NotePrintJob.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "services/Settings.h"
#include "services/StateStamps.h"
#include "services/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {

const QString kSource = QStringLiteral("PiLiangDaYin");
const QString kTick = QStringLiteral("选择");

// index counts from 0 and the text from 1: index 0 of 12 reads 1/12. danHao goes in last, so a
// percent sign in it is not taken for a placeholder.
QString progressText(int index, int count, const QString& danHao)
{
    return QStringLiteral("正在打印 %1/%2：%3").arg(index + 1).arg(count).arg(danHao);
}

} // namespace

// A null db means conn(). m_db is a reference, so the Database must outlive the window.
PiLiangDaYin::PiLiangDaYin(QWidget* parent, Database* db) : QDialog(parent), m_db(db ? *db : conn())
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("批量打印"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1060, 620);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(m_frame);
    bar->addWidget(new QLabel(QStringLiteral("单据状态："), m_frame));
    // In batchstate order. The caption is also the search value: jiazai passes the box's text to
    // batchListQuery, so rewording a box changes what it finds.
    const QString states[batchstate::Count] = {zhuangtai::WeiDaYin, zhuangtai::YiDaYin, zhuangtai::YiQianHui,
                                               zhuangtai::YiShouKuan};
    for (int i = 0; i < batchstate::Count; ++i) {
        m_check[i] = new QCheckBox(states[i], m_frame);
        m_check[i]->setObjectName(QStringLiteral("SSCheck_%1").arg(i));
        m_check[i]->setChecked(i == batchstate::Unprinted);
        // clicked, unlike toggled, is not emitted by setChecked, so ticking a box from code does
        // not reload the list.
        connect(m_check[i], &QCheckBox::clicked, this, [this] { SSCheck_Click(); });
        bar->addWidget(m_check[i]);
    }
    bar->addSpacing(12);
    const QString captions[batchcmd::Count] = {QStringLiteral("查询"), QStringLiteral("立即打印"),
                                               QStringLiteral("全选中"), QStringLiteral("全取消"),
                                               QStringLiteral("设置默认打印机")};
    for (int i = 0; i < batchcmd::Count; ++i) {
        m_button[i] = new QPushButton(captions[i], m_frame);
        m_button[i]->setObjectName(QStringLiteral("Button1_%1").arg(i));
        // Buttons in a QDialog are auto-default unless told otherwise; Enter must not press one by
        // accident.
        m_button[i]->setAutoDefault(false);
        connect(m_button[i], &QPushButton::clicked, this, [this, i] { Button1_Click(i); });
        bar->addWidget(m_button[i]);
    }
    bar->addSpacing(12);
    m_label1 = new QLabel(m_frame);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setStyleSheet(QStringLiteral("color: #0000ff;"));
    // Room for the progress of a batch from the start: a longer text must
    // not widen the window while it prints.
    m_label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Index 9998 shows as 9999/9999, a full four-digit counter. The policy above ignores the size
    // hint, so only this minimum reserves the room.
    m_label1->setMinimumWidth(
        m_label1->fontMetrics().horizontalAdvance(progressText(9998, 9999, QStringLiteral("KD202612-0001SS"))) + 8);
    bar->addWidget(m_label1, 1);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setDataRowHeight(13);
    m_grid->setHeaderRowHeight(17);
    ListGridModel* model = m_grid->gridModel();
    model->setAlternatingColors(colorFromBgr(0xFFFFFF), QColor(242, 242, 242));
    // 金额 shows as stored, as in the note list.
    const QStringList cols = {kTick,  QStringLiteral("序号"), QStringLiteral("送货单号"),
                              QStringLiteral("送货日期"), QStringLiteral("客户名称"), QStringLiteral("数量"),
                              QStringLiteral("金额"), QStringLiteral("制单日期"), QStringLiteral("单据状态")};
    // Paired with cols by position, so both need the same length. The order of cols matches
    // kTickColumn, kNumberColumn and kStateColumn (0, 2 and 8).
    const int widths[] = {600, 800, 2000, 1400, 3400, 1100, 1400, 2600, 1100};
    for (int c = 0; c < cols.size(); ++c)
        model->setColumnWidthTwips(cols.at(c), widths[c]);
    model->setCheckBoxColumn(kTick);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(m_frame);
    outer->addWidget(m_grid, 1);

    PaintSuspender suspend(*m_grid);
    jiazai();
}

PiLiangDaYin::~PiLiangDaYin() = default;

bool PiLiangDaYin::has_state() const
{
    for (QCheckBox* c : m_check)
        if (c->isChecked())
            return true;
    return false;
}

// Counts the listed rows, ticked or not. pl_print calls it too, to replace the last progress text.
void PiLiangDaYin::showCount()
{
    m_label1->setText(QStringLiteral("%1条单据").arg(m_grid->rowCount()));
}

// Lists the notes of the ticked states with an empty tick column in front.
// A query that fails leaves the list empty, without a message.
void PiLiangDaYin::jiazai()
{
    QStringList states;
    for (QCheckBox* c : m_check)
        if (c->isChecked())
            states << c->text().trimmed();
    ListGridModel* model = m_grid->gridModel();
    // 数量 as in the note list: like a line quantity.
    model->setColumnFormat(QStringLiteral("数量"), getGeShi(m_db, QStringLiteral("数量格式")), true);
    // An empty query is handled like a failed bind: list and label are both emptied.
    const BoundSql q = batchListQuery(states);
    if (q.isEmpty() || !model->bind(m_db, q.sql, q.params)) {
        model->clear();
        m_label1->clear();
        return;
    }
    // Ticking all, counting and printing need every row, not the first
    // block only: a list that cannot be read to its end is not offered.
    QString error;
    if (!model->fetchAll(&error)) {
        model->clear();
        m_label1->clear();
        showError(kSource, QStringLiteral("jiazai"),
                  QStringLiteral("单据列表没有读完（%1），不能批量打印。").arg(error), this);
        return;
    }
    // Inserted only after the bind, because the query does not supply it. It moves the data
    // columns right by one: 送货单号 goes from 1 to 2, where kNumberColumn looks for it. Ticks from
    // the previous list are gone.
    model->insertColumn(kTickColumn, kTick);
    showCount();
}

// The old rows go before the test, so unticking the last box leaves an empty list and no count.
void PiLiangDaYin::SSCheck_Click()
{
    m_label1->clear();
    m_grid->gridModel()->clear();
    if (!has_state())
        return;
    PaintSuspender suspend(*m_grid);
    jiazai();
}

void PiLiangDaYin::set_all_check(bool ticked)
{
    ListGridModel* model = m_grid->gridModel();
    PaintSuspender suspend(*m_grid);
    for (int r = 0; r < model->rowCount(); ++r)
        model->setChecked(r, kTickColumn, ticked);
}

void PiLiangDaYin::Button1_Click(int index)
{
    // The frame is disabled during a batch, but a call from code can still arrive while events are
    // processed; a reload would then replace the rows being printed.
    if (m_printing)
        return;
    switch (index) {
    case batchcmd::Query:
        if (has_state()) {
            PaintSuspender suspend(*m_grid);
            jiazai();
        }
        break;
    // A ticked row, a usable target and a chosen format are required, in that order; the first one
    // lacking ends the command before pl_print.
    case batchcmd::PrintNow: {
        if (tickedNumbers().isEmpty()) {
            prompt().message(QStringLiteral("没有勾选要打印的单据。\r\n请在“选择”列勾选单据，或点击“全选中”。"),
                             QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
            break;
        }
        // Declared outside the if so that a default target lives until pl_print, which only
        // borrows it, has returned. A target from setPrintTarget is not owned here.
        std::unique_ptr<BatchPrintTarget> own;
        if (!m_target)
            own = defaultBatchTarget();
        BatchPrintTarget* target = m_target ? m_target : own.get();
        const QString reason = target->unusableReason();
        if (!reason.isEmpty()) {
            prompt().message(reason, QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
            break;
        }
        QString geShi, xs;
        GeShiList::jk2(m_db, this, geShi, xs);
        if (geShi.isEmpty())
            break;
        pl_print(*target, geShi, xs);
        break;
    }
    case batchcmd::TickAll:
        set_all_check(true);
        break;
    case batchcmd::ClearAll:
        set_all_check(false);
        break;
    case batchcmd::SetPrinter:
        windows().showModal(QStringLiteral("Printer_set"), this);
        break;
    default:
        break;
    }
}

// The numbers are read once, before the question. The count asked about, the run and
// result.failedAt all refer to this same list, whatever happens to the grid meanwhile.
void PiLiangDaYin::pl_print(BatchPrintTarget& target, const QString& geShi, const QString& xsDanJia)
{
    const QStringList numbers = tickedNumbers();
    if (prompt().message(QStringLiteral("已选中了 %1 条单据\r\n\r\n确定要批量打印吗？").arg(numbers.size()),
                         QStringLiteral("询问"), Prompt::Question, Prompt::OkCancel, this)
        != Prompt::AnswerOk)
        return;
    if (numbers.isEmpty())
        return;

    BatchPrinter printer(m_db, target);
    printer.setSource(kSource);
    printer.onNote = [this](int i, int count, const QString& n) {
        m_label1->setText(progressText(i, count, n));
        // One pass of the event loop per note keeps the window alive.
        QCoreApplication::processEvents();
    };
    printer.onStateChanged = [this](const QString& n, const QString& state) { markPrinted(n, state); };

    // Set before run, since onNote lets events in during it, and cleared before the messages
    // below.
    setBusy(true);
    const BatchPrintResult result = printer.run(numbers, geShi, NotePrintJob::hidesPrices(xsDanJia), this);
    setBusy(false);
    showCount();
    if (!result.notices.isEmpty())
        warn(result.notices.join(QStringLiteral("\r\n")), QStringLiteral("提示"), this);
    // Negative means no note failed. An index inside numbers names the note that stopped the
    // batch; any other value leaves just the error text to show.
    if (result.failedAt < 0)
        return;
    QString text;
    if (result.failedAt < numbers.size()) {
        // With 5 numbers and failedAt 1, the second note is named and 5 - 1 - 1 = 3 are reported
        // as not printed.
        const int left = int(numbers.size()) - result.failedAt - 1;
        text = QStringLiteral("单据“%1”没有打印成功（%2），批量打印到此停止").arg(numbers.at(result.failedAt), result.error);
        if (left > 0)
            text += QStringLiteral("，其后的 %1 张单据没有打印").arg(left);
        text += QStringLiteral("。");
    } else {
        text = result.error + QStringLiteral("。");
    }
    showError(kSource, QStringLiteral("pl_print"), text, this);
}

// Trimmed as in markPrinted, so that both compare the same form of a number.
QStringList PiLiangDaYin::tickedNumbers() const
{
    const ListGridModel* model = m_grid->gridModel();
    QStringList numbers;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->isChecked(r, kTickColumn))
            numbers << model->text(r, kNumberColumn).trimmed();
    return numbers;
}

// Changes the first row with this number in place, without a reload: the note stays visible even
// if its new state is not among the ticked ones.
void PiLiangDaYin::markPrinted(const QString& danHao, const QString& state)
{
    ListGridModel* model = m_grid->gridModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->text(r, kNumberColumn).trimmed() != danHao)
            continue;
        model->setText(r, kStateColumn, state);
        // In BGR order the low byte is red, so 255 is pure red.
        model->setRowLook(r, RowLook{colorFromBgr(255)});
        return;
    }
}

void PiLiangDaYin::setBusy(bool busy)
{
    m_printing = busy;
    m_frame->setEnabled(!busy);
    m_grid->setEnabled(!busy);
}

void PiLiangDaYin::closeEvent(QCloseEvent* event)
{
    // Closing in the middle of a batch would pull the window from under the
    // loop; the batch ends first.
    if (m_printing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Esc calls reject without a close event, so closeEvent's check alone would not hold the window
// open.
void PiLiangDaYin::reject()
{
    if (!m_printing)
        QDialog::reject();
}

} // namespace orl
