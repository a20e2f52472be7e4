// The calendar picker and the system-settings window.
#include "TestEnv.h"

#include "services/FrmCalendar.h"
#include "shell/XiTongSheZhi.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace orl;

namespace {
// Lists which of the days 28 to 31 are offered; index 27 is day 28. The test is isHidden() rather
// than isVisible(), because the children of a window that was never shown count as not visible
// even when they are meant to appear.
QList<int> visibleDays(const frmcalendar& c)
{
    QList<int> out;
    for (int i = 27; i < 31; ++i)
        if (!c.dayLabel(i)->isHidden())
            out << i + 1;
    return out;
}
// Gives the day whose label has a box around it, 0 when there is none and -1 when there are
// several, so a border left behind on an earlier day is noticed.
int borderedDay(const frmcalendar& c)
{
    int found = 0;
    for (int i = 0; i < 31; ++i)
        if (c.dayLabel(i)->frameShape() == QFrame::Box) {
            // found already holds a day, so this is a second border.
            if (found)
                return -1;
            found = i + 1;
        }
    return found;
}
} // namespace

class TstCalendar : public QObject {
    Q_OBJECT
private slots:
    void loadsOnToday();
    void endOfMonthLowersSelectedDay();
    void leapYears_data();
    void leapYears();
    void dayClickShowsWeekdayAndDate();
    void okRecordsDate();
    void printerListEntries();
    void settingsWindowWithoutPrinters();
    void settingsWindowWaysOut();
};

// The date handed to the constructor stands in for today, which keeps the expected values
// independent of the day the test runs.
void TstCalendar::loadsOnToday()
{
    frmcalendar c(nullptr, QDate(2015, 1, 31));
    QCOMPARE(c.windowTitle(), QStringLiteral("Calendar"));
    QCOMPARE(c.findChild<QComboBox*>(QStringLiteral("cboyear"))->count(), 101);
    // Entries count from 0, so index 10 is the eleventh month.
    QCOMPARE(c.findChild<QComboBox*>(QStringLiteral("cbomonth"))->itemText(10), QStringLiteral("十一月"));
    QCOMPARE(c.year(), 2015);
    QCOMPARE(c.month(), 1);
    QCOMPARE(visibleDays(c), (QList<int>{28, 29, 30, 31}));
    QCOMPARE(borderedDay(c), 31);
    QCOMPARE(c.selectedDay(), 31);
    QCOMPARE(c.weekdayLabel()->text(), QStringLiteral("星期六"));
    // Formatted with the default locale on both sides, so the comparison holds on a machine of any
    // language.
    QCOMPARE(c.dateLabel()->text(), QLocale().toString(QDate(2015, 1, 31), QLocale::LongFormat));
}

// Selecting February while day 31 is chosen lowers the day by one, to 30, not to the last day of
// the month. That is still no date in February, so the texts and the border are not refreshed
// until a month that has a day 30 is chosen.
void TstCalendar::endOfMonthLowersSelectedDay()
{
    frmcalendar c(nullptr, QDate(2015, 1, 31));
    c.setMonth(2);
    QCOMPARE(visibleDays(c), QList<int>{28});
    // 31 February does not exist: the texts stay, the day is lowered.
    QCOMPARE(c.weekdayLabel()->text(), QStringLiteral("星期六"));
    QCOMPARE(c.dateLabel()->text(), QLocale().toString(QDate(2015, 1, 31), QLocale::LongFormat));
    QCOMPARE(c.selectedDay(), 30);
    QCOMPARE(borderedDay(c), 31); // hidden, still bordered
    // The next change starts from day 30.
    c.setMonth(4);
    QCOMPARE(c.selectedDay(), 30);
    // 30 April exists, so date and border agree with the selected day again.
    QCOMPARE(c.shownDate(), QDate(2015, 4, 30));
    QCOMPARE(borderedDay(c), 30);
}

void TstCalendar::leapYears_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("has29");
    // 2000 is divisible by 400 and therefore a leap year, unlike other years that end a century.
    QTest::newRow("2000") << 2000 << true;
    QTest::newRow("2016") << 2016 << true;
    QTest::newRow("2015") << 2015 << false;
    QTest::newRow("2060") << 2060 << true;
}

void TstCalendar::leapYears()
{
    QFETCH(int, year);
    QFETCH(bool, has29);
    // Day 10 exists in every month, so no change on the way has to lower it and the final date can
    // be checked in full.
    frmcalendar c(nullptr, QDate(2015, 3, 10));
    // The month is set first, so it is the change of year, with February already shown, that must
    // show or hide day 29.
    c.setMonth(2);
    c.setYear(year);
    QCOMPARE(c.year(), year);
    QCOMPARE(!c.dayLabel(frmcalendar::dayIndex(29))->isHidden(), has29);
    QVERIFY(c.dayLabel(frmcalendar::dayIndex(30))->isHidden() && c.dayLabel(frmcalendar::dayIndex(31))->isHidden());
    QCOMPARE(c.shownDate(), QDate(year, 2, 10)); // a later year change acts as a month change
}

void TstCalendar::dayClickShowsWeekdayAndDate()
{
    frmcalendar c(nullptr, QDate(2015, 3, 1));
    c.show();
    // A real mouse click on the label, for which the window was shown first. 15 March 2015 was a
    // Sunday, two weeks after the starting date.
    QTest::mouseClick(c.dayLabel(frmcalendar::dayIndex(15)), Qt::LeftButton);
    QCOMPARE(c.selectedDay(), 15);
    QCOMPARE(borderedDay(c), 15);
    QCOMPARE(c.weekdayLabel()->text(), QStringLiteral("星期天"));
    QCOMPARE(c.dateLabel()->text(), QLocale().toString(QDate(2015, 3, 15), QLocale::LongFormat));
}

void TstCalendar::okRecordsDate()
{
    frmcalendar c(nullptr, QDate(2015, 3, 1));
    c.show();
    QSignalSpy spy(&c, &frmcalendar::dateChosen);
    // The handler takes the index of the label, not the day, hence dayIndex().
    c.lblnumber_Click(frmcalendar::dayIndex(20));
    c.cmdok_Click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(c.chosenDate(), QDate(2015, 3, 20));
    QVERIFY(!c.isVisible()); // a window of its own closes with the date
    // Accepted lets code that runs the dialog tell a chosen date from a window that was just
    // closed.
    QCOMPARE(c.result(), int(QDialog::Accepted));

    // Embedded in another window it stays open.
    QWidget host;
    // The host owns the calendar as its parent and deletes it, so there is no delete here.
    auto* inner = new frmcalendar(&host, QDate(2015, 3, 1));
    // Turns the dialog into an ordinary child. Changing the window flags hides a widget, so show()
    // comes after it.
    inner->setWindowFlags(Qt::Widget);
    inner->show();
    host.show();
    QVERIFY(inner->isVisible());
    inner->cmdok_Click();
    QCOMPARE(inner->chosenDate(), QDate(2015, 3, 1));
    QVERIFY(inner->isVisible());
}

void TstCalendar::printerListEntries()
{
    test::TestEnv env(false);
    XiTongSheZhi w;
    // The second printer has no port, and the name of the first contains a comma; both must be
    // taken as they are.
    w.fillPrinters({{QStringLiteral("Office, 2nd floor"), QStringLiteral("HP LaserJet"), QStringLiteral("USB1")},
                    {QStringLiteral("PDF"), QStringLiteral("Generic PDF"), QString()}});
    QCOMPARE(w.printerList()->count(), 2);
    QCOMPARE(w.printerList()->itemText(0), QStringLiteral("Office, 2nd floor,HP LaserJet,USB1"));
    // Name, driver and port are joined by commas, but the comma inside the name yields four parts
    // instead of three. An entry therefore cannot be split back into its fields by position.
    QCOMPARE(w.printerList()->itemText(0).split(QLatin1Char(',')).size(), 4);
    QCOMPARE(w.printerList()->currentIndex(), 0);
    // Filling replaces the earlier entries instead of adding to them, and an empty list is
    // accepted without a message.
    w.fillPrinters({});
    QCOMPARE(w.printerList()->count(), 0);
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstCalendar::settingsWindowWithoutPrinters()
{
    test::TestEnv env(false);
    XiTongSheZhi w;
    QCOMPARE(w.windowTitle(), QStringLiteral("系统设置"));
    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("TabControl1"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("自动备份"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("默认打印机"));
    // Whatever the machine has installed is listed; none is no error.
    QCOMPARE(w.printerList()->count(), installedPrinters().size());
    QVERIFY(env.prompt.shown.isEmpty());
}

// The backup tab and 设为默认 offer nothing and are greyed; 关闭 on the
// printer tab and the close box close the window.
void TstCalendar::settingsWindowWaysOut()
{
    test::TestEnv env(false);
    for (const char* name : {"SSCheck1", "Text1", "Command1_0", "Command1_1", "Command1_2", "Command_0"}) {
        // A fresh window for each name, so no control is judged after another was looked at.
        XiTongSheZhi w;
        auto* c = w.findChild<QWidget*>(QString::fromLatin1(name));
        // The pointer is tested first, and a failed check leaves the function before the tooltip
        // is read through it.
        QVERIFY2(c && !c->isEnabled(), name);
        QCOMPARE(c->toolTip(), QStringLiteral("此功能未提供"));
    }
    XiTongSheZhi w;
    w.show();
    // The button sits on the second tab, which has to be in front for the mouse click to reach it.
    w.findChild<QTabWidget*>(QStringLiteral("TabControl1"))->setCurrentIndex(1);
    auto* close = w.findChild<QPushButton*>(QStringLiteral("Command_1"));
    QCOMPARE(close->text(), QStringLiteral("关闭"));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!w.isVisible());

    // The first window is closed by now, so the second way out needs one of its own. close()
    // returns true when the window accepts being closed.
    XiTongSheZhi other;
    other.show();
    QVERIFY(other.close()); // the close box
    QVERIFY(!other.isVisible());
    QVERIFY(env.prompt.shown.isEmpty());
}

QTEST_MAIN(TstCalendar)
#include "tst_calendar.moc"
