#include "notes/PiLiangHK.h"

#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "services/FrmCalendar.h"
#include "services/MainModule.h"

#include <QApplication>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

namespace orl {

namespace {

const QString kSource = QStringLiteral("PiLiangHK");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
constexpr int kReportLines = 3; // lines of refusals shown before the area scrolls

QString countText(int n)
{
    return QStringLiteral("记录数是：%1条").arg(n);
}

// The refusals' text; says when its width changed, once its text is laid
// out again at the new width.
class ReportText : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<void()> resized;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        if (resized)
            resized();
    }
};

} // namespace

PiLiangHK::PiLiangHK(QWidget* parent, Database* db) : QDialog(parent), m_db(db ? *db : conn())
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("批量签回单据录入"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(640, 520);

    auto* label0 = new QLabel(
        QStringLiteral("在输入框内，输入(送货单号)，按回车键，或使用扫描枪读取(送货单号)，最后按确定开始处理！"), this);
    label0->setObjectName(QStringLiteral("Label_0"));
    label0->setWordWrap(true);

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    auto* label1 = new QLabel(QStringLiteral("签回日期"), this);
    label1->setObjectName(QStringLiteral("Label_1"));
    m_text4 = new QLineEdit(this);
    m_text4->setObjectName(QStringLiteral("Text4"));
    m_text4->setFixedWidth(110);
    m_command5 = new QPushButton(QStringLiteral("▼"), this);
    m_command5->setObjectName(QStringLiteral("Command5"));
    m_command5->setFixedWidth(28);
    m_command5->setAutoDefault(false);
    m_command5->setFocusPolicy(Qt::NoFocus);
    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(m_text, 1);
    inputRow->addSpacing(12);
    inputRow->addWidget(label1);
    inputRow->addWidget(m_text4);
    inputRow->addWidget(m_command5);

    // However many scans are refused, the red text takes at most a few whole
    // lines and scrolls by lines; the grid of accepted notes keeps its
    // height. It never takes the focus: the scanner types into the number box.
    auto* report = new ReportText(this);
    report->resized = [this] { fitReport(); };
    m_report = report;
    m_report->setObjectName(QStringLiteral("report"));
    m_report->setReadOnly(true);
    m_report->setTextInteractionFlags(Qt::NoTextInteraction);
    m_report->setFocusPolicy(Qt::NoFocus);
    m_report->setFrameShape(QFrame::NoFrame);
    m_report->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_report->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_report->document()->setDocumentMargin(0);
    QPalette red = m_report->palette();
    red.setColor(QPalette::Text, Qt::red);
    red.setColor(QPalette::Base, red.color(QPalette::Window));
    m_report->setPalette(red);
    m_report->hide();

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("fpSpread1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);

    m_label2 = new QLabel(QStringLiteral("记录数"), this);
    m_label2->setObjectName(QStringLiteral("Label_2"));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("Command_0"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("Command_1"));
    // Enter belongs to the number box (the scanner ends with it), never to
    // a button.
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_label2);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(label0);
    outer->addLayout(inputRow);
    outer->addWidget(m_report);
    outer->addWidget(m_grid, 1);
    outer->addLayout(bottom);

    // The calendar drops down over the grid, under the date box.
    m_ssframe1 = new QFrame(this);
    m_ssframe1->setObjectName(QStringLiteral("SSFrame1"));
    m_ssframe1->setFrameShape(QFrame::Box);
    m_ssframe1->setAutoFillBackground(true);
    m_rq1 = new frmcalendar(m_ssframe1);
    m_rq1->setObjectName(QStringLiteral("rq1"));
    m_rq1->setWindowFlags(Qt::Widget);
    auto* frameLayout = new QVBoxLayout(m_ssframe1);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    frameLayout->addWidget(m_rq1);
    m_ssframe1->hide();
    // A click on a day chooses it at once (the calendar alone waits for 确认).
    for (int i = 0; i < 31; ++i)
        m_rq1->dayLabel(i)->installEventFilter(this);

    connect(m_text, &QLineEdit::returnPressed, this, &PiLiangHK::submitNumber);
    connect(m_command5, &QPushButton::clicked, this, &PiLiangHK::Command5_Click);
    connect(m_rq1, &frmcalendar::dateChosen, this, &PiLiangHK::rq1_Chosen);
    connect(m_rq1, &QDialog::rejected, m_ssframe1, &QWidget::hide);
    connect(m_ok, &QPushButton::clicked, this, [this] { Command_Click(signbackcmd::Ok); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Command_Click(signbackcmd::Cancel); });
    // The calendar closes when the focus leaves it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (m_ssframe1->isVisible() && now && !m_ssframe1->isAncestorOf(now))
            m_ssframe1->hide();
    });

    init_grid();
    m_text4->setText(QDate::currentDate().toString(kDateFormat));
    m_text->setFocus();
}

PiLiangHK::~PiLiangHK()
{
    // QObject drops this connection only after ~QWidget, which moves the
    // focus out of our children: the lambda would run in a half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
}

void PiLiangHK::init_grid()
{
    m_grid->clear();
    m_grid->setColumnCount(3);
    m_grid->setRowCount(0);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("送货单号"), QStringLiteral("送货日期"), QStringLiteral("签回日期")});
    const int ch = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int widths[3] = {20, 15, 15};
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnWidth(c, widths[c] * ch + 12);
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

bool PiLiangHK::check_danhao(const QString& danHao, QString* deliveryDate, QString* refusal)
{
    SignBackStore::Lookup found;
    try {
        found = SignBackStore(m_db).lookup(danHao);
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("check_danhao"), e.text(), this);
        if (refusal)
            *refusal = QStringLiteral("查询出错");
        return false;
    }
    if (found.verdict != SignBackStore::Verdict::Accepted) {
        if (refusal)
            *refusal = SignBackStore::refusalText(found.verdict);
        return false;
    }
    if (deliveryDate)
        *deliveryDate = found.deliveryDate;
    return true;
}

void PiLiangHK::submitNumber()
{
    const QString n = m_text->text().trimmed();
    if (n.isEmpty())
        return;
    // Each row keeps the date of its scan, so the date must be sound now.
    const QString date = SignBackStore::normalisedDate(m_text4->text());
    QString deliveryDate;
    QString refusal;
    if (date.isEmpty()) {
        refusal = QStringLiteral("签回日期“%1”不是有效的日期，请按 yyyy-mm-dd 填写").arg(m_text4->text().trimmed());
    } else {
        m_text4->setText(date);
        check_danhao(n, &deliveryDate, &refusal);
    }
    if (!refusal.isEmpty()) {
        report(n, refusal);
    } else {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        m_grid->setItem(row, 0, new QTableWidgetItem(n));
        m_grid->setItem(row, 1, new QTableWidgetItem(deliveryDate));
        m_grid->setItem(row, 2, new QTableWidgetItem(date));
        m_grid->scrollToBottom();
        m_label2->setText(countText(m_grid->rowCount()));
    }
    // The next scan replaces the number.
    m_text->setFocus();
    m_text->selectAll();
}

void PiLiangHK::report(const QString& number, const QString& reason)
{
    // Kept until 确定: at a scanner's pace the next scan comes before anyone
    // has read the line.
    m_refused << QStringLiteral("%1（%2）").arg(number, reason);
    m_report->setPlainText(QStringLiteral("未加入列表：") + m_refused.join(QStringLiteral("；")));
    m_report->show();
    fitReport();
}

// The area grows with the refusals up to kReportLines lines, then scrolls,
// always to the end where the latest refusal stands. It is as high as whole
// lines as the text is laid out (a line with Chinese in it is taller than the
// font's line spacing), so the line at its top is never cut; scrolling goes
// by lines.
void PiLiangHK::fitReport()
{
    if (m_report->isHidden())
        return;
    const QTextBlock text = m_report->document()->firstBlock();
    // Laid out at the width the text has now.
    m_report->document()->documentLayout()->blockBoundingRect(text);
    const QTextLayout* layout = text.layout();
    int lineHeight = m_report->fontMetrics().lineSpacing();
    for (int i = 0; layout && i < layout->lineCount(); ++i)
        lineHeight = qMax(lineHeight, int(std::ceil(layout->lineAt(i).height())));
    const int lines = qBound(1, layout ? layout->lineCount() : 1, kReportLines);
    // The view counts a line as shown when one pixel more than its height is free.
    const int margins = 2 * int(std::ceil(m_report->document()->documentMargin())) + 2 * m_report->frameWidth() + 1;
    m_report->setFixedHeight(lines * lineHeight + margins);
    QScrollBar* bar = m_report->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void PiLiangHK::Command5_Click()
{
    if (m_ssframe1->isVisible()) {
        m_ssframe1->hide();
        return;
    }
    const QDate d = QDate::fromString(SignBackStore::normalisedDate(m_text4->text()), kDateFormat);
    if (d.isValid()) {
        m_rq1->setYear(d.year());
        m_rq1->setMonth(d.month());
        m_rq1->lblnumber_Click(d.day() - 1);
    }
    placeCalendar();
    m_rq1->show();
    m_ssframe1->show();
    m_ssframe1->raise();
    m_rq1->setFocus();
}

void PiLiangHK::placeCalendar()
{
    m_ssframe1->adjustSize();
    const QPoint below = m_text4->mapTo(this, QPoint(0, m_text4->height()));
    const int x = qMax(0, qMin(below.x(), width() - m_ssframe1->width()));
    m_ssframe1->move(x, below.y());
}

void PiLiangHK::rq1_Chosen(const QDate& date)
{
    m_text4->setText(date.toString(kDateFormat));
    m_ssframe1->hide();
}

bool PiLiangHK::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 31; ++i)
            if (watched == m_rq1->dayLabel(i)) {
                m_rq1->lblnumber_Click(i);
                m_rq1->cmdok_Click();
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// A click elsewhere in the window closes the calendar; clicks inside it that
// no control takes (between the days) reach here too and must not.
void PiLiangHK::mousePressEvent(QMouseEvent* event)
{
    if (!m_ssframe1->geometry().contains(event->position().toPoint()))
        m_ssframe1->hide();
    QDialog::mousePressEvent(event);
}

void PiLiangHK::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_ssframe1->isVisible())
        placeCalendar();
}

void PiLiangHK::Command_Click(int index)
{
    if (index != signbackcmd::Ok) {
        reject();
        return;
    }
    try {
        QList<SignBackStore::Row> rows;
        rows.reserve(m_grid->rowCount());
        for (int r = 0; r < m_grid->rowCount(); ++r)
            rows.append({m_grid->item(r, 0)->text(), m_grid->item(r, 2)->text()});
        int failed = -1;
        QString error;
        if (!SignBackStore(m_db).signBack(rows, mainState().strYongHuMing, &failed, &error)) {
            QString text = error;
            if (failed >= 0) {
                text = QStringLiteral("单号“%1”签回失败：%2").arg(rows.at(failed).danHao, error);
                m_grid->selectRow(failed);
            }
            showError(kSource, QStringLiteral("up_ZhuangTai"), text + QStringLiteral("\r\n本次没有签回任何单据。"),
                      this);
            m_text->setFocus();
            return;
        }
        prompt().message(QStringLiteral("处理完成\r\n本次共处理%1张单据").arg(rows.size()), QStringLiteral("成功"),
                         Prompt::Information, Prompt::Ok, this);
        m_text->clear();
        m_grid->setRowCount(0);
        m_refused.clear();
        m_report->clear();
        m_report->hide();
        m_text->setFocus();   // ready for the next scan
    } catch (const std::exception& e) {
        showError(kSource, QStringLiteral("Command_Click"), QString::fromUtf8(e.what()), this);
    }
}

} // namespace orl
