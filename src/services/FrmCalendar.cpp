/*
 * Shows a calendar dialog whose year list, month list and day labels all lead to lblnumber_Click,
 * which frames the day and, when the date exists, updates m_shown and the texts. cmdok_Click then
 * copies the selection to m_chosen and announces it. m_day carries the selected day across changes
 * of month and year. While loading, the year has to be set before the month, because the first
 * year change is swallowed and the month change draws the calendar.
 */
#include "services/FrmCalendar.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
constexpr int kFirstYear = 1960;
constexpr int kLastYear = 2060;
}

QString frmcalendar::weekdayName(const QDate& date)
{
    // Qt counts Monday as 1 to Sunday as 7; the remainder moves Sunday to 0, the first name here,
    // and leaves the others in place.
    static const char* const names[7] = {"星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    return QString::fromUtf8(names[date.dayOfWeek() % 7]);
}

// today must be a valid date, since its day number is used as an index into m_days.
frmcalendar::frmcalendar(QWidget* parent, const QDate& today)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmcalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_cboyear = new QComboBox(this);
    m_cboyear->setObjectName(QStringLiteral("cboyear"));
    m_cbomonth = new QComboBox(this);
    m_cbomonth->setObjectName(QStringLiteral("cbomonth"));
    auto* yearLabel = new QLabel(QStringLiteral("年份(&Y)"), this);
    yearLabel->setBuddy(m_cboyear);
    auto* monthLabel = new QLabel(QStringLiteral("月份(&M)"), this);
    monthLabel->setBuddy(m_cbomonth);
    top->addWidget(yearLabel);
    top->addWidget(m_cboyear);
    top->addWidget(monthLabel);
    top->addWidget(m_cbomonth);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < 31; ++i) {
        auto* l = new QLabel(QString::number(i + 1), this);
        l->setObjectName(QStringLiteral("lblnumber_%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumSize(32, 24);
        l->setFrameShape(QFrame::NoFrame);
        // A QLabel has no clicked signal, so the dialog watches the labels' mouse events in
        // eventFilter.
        l->installEventFilter(this);
        m_days[i] = l;
        // Cells follow the day number, not the weekday: day 15 has i = 14 and goes to row 2,
        // column 0 in any month.
        grid->addWidget(l, i / 7, i % 7);
    }
    layout->addLayout(grid);

    QPalette darkRed;
    darkRed.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    m_lblday = new QLabel(this);
    m_lblday->setObjectName(QStringLiteral("lblday"));
    m_lblday->setPalette(darkRed);
    m_lbldate = new QLabel(this);
    m_lbldate->setObjectName(QStringLiteral("lbldate"));
    m_lbldate->setPalette(darkRed);
    auto* info = new QHBoxLayout;
    info->addWidget(m_lblday);
    info->addStretch();
    info->addWidget(m_lbldate);
    layout->addLayout(info);

    auto* buttons = new QHBoxLayout;
    m_cmdok = new QPushButton(QStringLiteral("确  认"), this);
    m_cmdok->setObjectName(QStringLiteral("cmdok"));
    m_cmdcancel = new QPushButton(QStringLiteral(" 返   回  "), this);
    m_cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    buttons->addStretch();
    buttons->addWidget(m_cmdok);
    buttons->addWidget(m_cmdcancel);
    layout->addLayout(buttons);
    connect(m_cmdok, &QPushButton::clicked, this, &frmcalendar::cmdok_Click);
    connect(m_cmdcancel, &QPushButton::clicked, this, &QDialog::reject);

    // Loading.
    m_day = today.day();
    static const char* const months[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                           "七月", "八月", "九月", "十月", "十一月", "十二月"};
    for (const char* m : months)
        m_cbomonth->addItem(QString::fromUtf8(m));
    m_cboyear->blockSignals(true);
    for (int y = kFirstYear; y <= kLastYear; ++y)
        m_cboyear->addItem(QString::number(y));
    // Adding the first item to a combo box selects it. Going back to -1 makes the calls below real
    // changes even for 1960 or January; without that no signal would come, and the skipped first
    // year change would still be pending when the user picks a year.
    m_cboyear->setCurrentIndex(-1);
    m_cbomonth->setCurrentIndex(-1);
    m_cboyear->blockSignals(false);
    connect(m_cboyear, &QComboBox::currentIndexChanged, this, [this] { cboyear_Change(); });
    connect(m_cbomonth, &QComboBox::currentIndexChanged, this, [this] { cbomonth_Change(); });
    setYear(today.year());
    // This change runs through cbomonth_Change to lblnumber_Click, which sets m_shown and the long
    // date; the lines after it do not.
    setMonth(today.month());
    for (QLabel* l : m_days)
        l->setFrameShape(QFrame::NoFrame);
    m_days[today.day() - 1]->setFrameShape(QFrame::Box);
    m_day = today.day();
    m_lblday->setText(weekdayName(today));
}

int frmcalendar::year() const
{
    return kFirstYear + m_cboyear->currentIndex();
}

int frmcalendar::month() const
{
    return 1 + m_cbomonth->currentIndex();
}

void frmcalendar::setYear(int y)
{
    m_cboyear->setCurrentIndex(y - kFirstYear);
}

void frmcalendar::setMonth(int m)
{
    m_cbomonth->setCurrentIndex(m - 1);
}

void frmcalendar::cboyear_Change()
{
    // The first change is the one made while loading.
    if (!m_yearSetOnce) {
        m_yearSetOnce = true;
        return;
    }
    // The month's length can depend on the year: 29 February comes and goes with leap years.
    cbomonth_Change();
}

void frmcalendar::cbomonth_Change()
{
    // An index of -1 means nothing is selected; year() would then give 1959 and month() 0.
    if (m_cboyear->currentIndex() < 0 || m_cbomonth->currentIndex() < 0)
        return;
    // Days 1 to 28 exist in every month, so only indexes 28 to 30 are switched. For April n is 30:
    // indexes 28 and 29 come back and 30 stays hidden.
    const int n = QDate(year(), month(), 1).daysInMonth();
    for (int i = 28; i < 31; ++i)
        m_days[i]->setVisible(false);
    for (int i = 28; i < n; ++i)
        m_days[i]->setVisible(true);
    lblnumber_Click(m_day - 1);
}

void frmcalendar::lblnumber_Click(int index)
{
    if (index < 0 || index > 30)
        return;
    for (QLabel* l : m_days)
        l->setFrameShape(QFrame::NoFrame);
    // The frame and m_day are set before the date is checked. Going from 31 January to April
    // frames the hidden label 31, then m_day drops to 30 while m_shown stays at 31 January.
    m_days[index]->setFrameShape(QFrame::Box);
    m_day = index + 1;
    const QDate d(year(), month(), m_day);
    if (!d.isValid()) {
        // The day lies beyond the end of the month: the texts stay and the
        // next change starts one day earlier.
        --m_day;
        return;
    }
    m_shown = d;
    m_lblday->setText(weekdayName(d));
    m_lbldate->setText(QLocale().toString(d, QLocale::LongFormat));
}

void frmcalendar::cmdok_Click()
{
    // Built from the lists and m_day, not from m_shown, which may still hold an earlier date. A
    // day such as 30 February is refused silently and the dialog stays open.
    const QDate d(year(), month(), m_day);
    if (!d.isValid())
        return;
    // Stored before the signal, so a receiver that calls chosenDate() already gets the new date.
    m_chosen = d;
    emit dateChosen(d);
    // A window of its own hands the date to whoever opened it and closes;
    // embedded in another window it stays where it is.
    if (isWindow())
        accept();
}

bool frmcalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 31; ++i)
            if (watched == m_days[i]) {
                lblnumber_Click(i);
                // The release is consumed here; other events of the labels take the normal way.
                // The button is not checked, so a right click selects too.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orl
