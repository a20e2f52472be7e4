#include "TestEnv.h"

#include "notes/PiLiangHK.h"
#include "notes/SignBackStore.h"
#include "services/FrmCalendar.h"
#include "services/MainModule.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTableWidget>
#include <QApplication>
#include <QtTest>
#include <climits>

using namespace orl;

namespace {

void seed(Database& db)
{
    const char* const notes[][2] = {{"QH-01", "未打印"}, {"QH-02", "已打印"}, {"QH-03", "已签回"},
                                    {"QH-04", "已收款"}, {"QH-05", "已作废"}, {"QH-06", "已打印"}};
    int day = 1;
    for (const auto& n : notes)
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 送货日期, 单据状态) VALUES (?, ?, ?)"),
                {QString::fromUtf8(n[0]), QStringLiteral("2024-05-%1").arg(day++, 2, 10, QLatin1Char('0')),
                 QString::fromUtf8(n[1])});
}

// Types like a scanner: the characters, then Enter.
void scan(PiLiangHK& w, const QString& text)
{
    w.numberBox()->clear();
    QTest::keyClicks(w.numberBox(), text);
    QTest::keyClick(w.numberBox(), Qt::Key_Return);
}

QString cell(const PiLiangHK& w, int row, int column)
{
    const QTableWidgetItem* item = w.grid()->item(row, column);
    return item ? item->text() : QString();
}

QSqlRecord note(Database& db, const QString& n)
{
    const auto rows = db.rows(QStringLiteral("SELECT 单据状态, 签回时间, 签回人 FROM T_开单_主信息 WHERE 送货单号 = ?"), {n});
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}

// The lines of the refusals' text as the view shows them: each line's box in
// the viewport starts where the text cursor at its start stands and is as
// high as its text (ascent and descent). The view places a line at whole
// pixels, rounding the layout's fractions: a line counts as cut when more
// than a pixel of it is outside the viewport and more than a pixel inside.
struct ReportLines {
    int count = 0;        // lines of the whole text
    QList<int> shown;     // the lines inside the viewport, top to bottom
    int shownHeight = 0;  // their heights together
    int lowest = INT_MAX; // the lowest line's height
    QString cut;          // a line only partly inside, if any
};

ReportLines reportLines(const QPlainTextEdit& report)
{
    ReportLines out;
    const QTextBlock text = report.document()->firstBlock();
    const QTextLayout* layout = text.layout();
    const QRect viewport = report.viewport()->rect();
    out.count = layout->lineCount();
    for (int i = 0; i < out.count; ++i) {
        QTextCursor at(text);
        at.setPosition(text.position() + layout->lineAt(i).textStart());
        const QRect box(report.cursorRect(at).topLeft(),
                        QSize(1, qRound(layout->lineAt(i).naturalTextRect().height())));
        out.lowest = qMin(out.lowest, box.height());
        const int inside = box.intersected(viewport).height();
        if (inside <= 1)
            continue;
        if (box.height() - inside > 1)
            out.cut = QStringLiteral("line %1 at y %2..%3 in a viewport of %4 px")
                          .arg(i).arg(box.top()).arg(box.bottom()).arg(viewport.height());
        out.shown << i;
        out.shownHeight += box.height();
    }
    return out;
}

} // namespace

class TstPiLiangHK : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        mainState().strYongHuID = QStringLiteral("1");
        mainState().strYongHuMing = QStringLiteral("张会计");
    }

    void opensEmptyWithToday()
    {
        test::TestEnv env;
        PiLiangHK w;
        QCOMPARE(w.windowTitle(), QStringLiteral("批量签回单据录入"));
        QCOMPARE(w.dateBox()->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(w.grid()->rowCount(), 0);
        QCOMPARE(w.grid()->columnCount(), 3);
        QCOMPARE(w.grid()->horizontalHeaderItem(2)->text(), QStringLiteral("签回日期"));
        QVERIFY(!w.calendarFrame()->isVisible());
    }

    void scanTable_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("row");        // column 1 of the new row; empty = no row
        QTest::addColumn<QString>("message");    // empty = none
        QTest::newRow("未打印") << "QH-01" << "QH-01" << "";
        QTest::newRow("已打印") << "QH-02" << "QH-02" << "";
        QTest::newRow("已签回") << "QH-03" << "" << "该单号已签回";
        QTest::newRow("已收款") << "QH-04" << "" << "该单号已收款";
        QTest::newRow("已作废") << "QH-05" << "" << "该单号已作废";
        QTest::newRow("not found") << "QH-99" << "" << "不存在的单号";
        QTest::newRow("blank") << "   " << "" << "";
        QTest::newRow("trimmed") << "  QH-02 " << "QH-02" << "";
        QTest::newRow("other case") << "qh-01" << "qh-01" << "";
        QTest::newRow("quote") << "QH-01' OR '1'='1" << "" << "不存在的单号";
        QTest::newRow("scanner noise") << "QH-0\x01" "1" << "" << "不存在的单号";
        QTest::newRow("wildcard") << "QH-0%" << "" << "不存在的单号";
    }
    void scanTable()
    {
        QFETCH(QString, typed);
        QFETCH(QString, row);
        QFETCH(QString, message);
        test::TestEnv env;
        seed(env.db());
        PiLiangHK w;
        w.numberBox()->setText(typed);
        QTest::keyClick(w.numberBox(), Qt::Key_Return);
        QCOMPARE(w.grid()->rowCount(), row.isEmpty() ? 0 : 1);
        if (!row.isEmpty()) {
            QCOMPARE(cell(w, 0, 0), row);
            QCOMPARE(cell(w, 0, 2), w.dateBox()->text());
            QCOMPARE(w.countLabel()->text(), QStringLiteral("记录数是：1条"));
        }
        // A refusal is told in the window's red line, naming the number; no
        // message box takes the scanner's next keys.
        QVERIFY(env.prompt.shown.isEmpty());
        if (message.isEmpty())
            QVERIFY(w.reportLine()->toPlainText().isEmpty());
        else
            QCOMPARE(w.reportLine()->toPlainText(),
                     QStringLiteral("未加入列表：%1（%2）").arg(typed.trimmed(), message));
        // The box is ready for the next scan: its text is selected, not lost.
        QCOMPARE(w.numberBox()->text(), typed);
        if (!typed.trimmed().isEmpty())
            QCOMPARE(w.numberBox()->selectedText(), typed);
    }

    // A scanner types into whatever has the focus, Enter after each number,
    // without a pause: known, unknown, known.
    void scansAtScannerSpeed()
    {
        test::TestEnv env;
        seed(env.db());
        PiLiangHK w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.numberBox()));
        for (const char* number : {"QH-01", "QH-99", "QH-02", "QH-03", "QH-06"}) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(number));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(w.grid()->rowCount(), 3);
        QCOMPARE(cell(w, 0, 0), QStringLiteral("QH-01"));
        QCOMPARE(cell(w, 1, 0), QStringLiteral("QH-02"));
        QCOMPARE(cell(w, 2, 0), QStringLiteral("QH-06"));
        QCOMPARE(w.reportLine()->toPlainText(), QStringLiteral("未加入列表：QH-99（不存在的单号）；QH-03（该单号已签回）"));
        QVERIFY(w.reportLine()->isVisible());
        QCOMPARE(w.reportLine()->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.numberBox()));
        QVERIFY(env.prompt.shown.isEmpty());
        // 确定 signs back the listed notes and starts a clean report.
        w.command(signbackcmd::Ok)->click();
        QCOMPARE(note(env.db(), QStringLiteral("QH-06")).value(0).toString(), QStringLiteral("已签回"));
        QVERIFY(w.reportLine()->toPlainText().isEmpty());
        QVERIFY(!w.reportLine()->isVisible());
    }

    // A long run of refused scans stays in a few scrolling lines that show
    // the latest refusal; the grid of accepted notes keeps its height. The
    // area holds whole lines: none is cut at its top or bottom, however
    // many refusals there are and however wide the window is.
    void refusalsShowWholeLines_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<int>("width");    // the window's width after the scans; 0 = as it opened
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("a few") << 6 << 0;
        QTest::newRow("many") << 150 << 0;
        QTest::newRow("many, window narrowed") << 150 << 430;
        QTest::newRow("many, window widened") << 150 << 900;
    }
    void refusalsShowWholeLines()
    {
        QFETCH(int, refusals);
        QFETCH(int, width);
        test::TestEnv env;
        seed(env.db());
        PiLiangHK w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        scan(w, QStringLiteral("QH-01"));
        const int gridHeight = w.grid()->height();
        QPlainTextEdit* report = w.reportLine();
        for (int i = 0; i < refusals; ++i)
            scan(w, QStringLiteral("NO-%1").arg(i, 3, 10, QLatin1Char('0')));
        if (width > 0)
            w.resize(width, w.height());
        // The window's layout has given the area its height, under the box.
        QTRY_VERIFY(report->isVisible() && report->height() == report->maximumHeight()
                    && w.grid()->y() == report->geometry().bottom() + 1 + w.layout()->spacing());
        QCOMPARE(report->toPlainText().section(QStringLiteral("；"), -1),
                 refusals == 1 ? QStringLiteral("未加入列表：NO-000（不存在的单号）")
                               : QStringLiteral("NO-%1（不存在的单号）").arg(refusals - 1, 3, 10, QLatin1Char('0')));
        QCOMPARE(w.grid()->rowCount(), 1);

        const ReportLines lines = reportLines(*report);
        QVERIFY2(lines.cut.isEmpty(), qPrintable(lines.cut));
        QCOMPARE(lines.shown.size(), qMin(lines.count, 3));
        QCOMPARE(lines.shown.last(), lines.count - 1);   // the latest refusal shows
        // Room for the lines shown and no part of another.
        QVERIFY2(report->viewport()->height() - lines.shownHeight < lines.lowest,
                 qPrintable(QStringLiteral("%1 px for %2 px of lines").arg(report->viewport()->height()).arg(lines.shownHeight)));
        QScrollBar* bar = report->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bar->maximum() > 0, lines.count > 3);
        if (width == 0) {
            QCOMPARE(w.grid()->height(), gridHeight - report->height() - w.layout()->spacing());
            QVERIFY(w.grid()->height() >= 10 * w.grid()->verticalHeader()->defaultSectionSize());
        }
    }

    void twoScansOfOneNumberGiveTwoRows()
    {
        test::TestEnv env;
        seed(env.db());
        PiLiangHK w;
        w.dateBox()->setText(QStringLiteral("2024-06-01"));
        scan(w, QStringLiteral("QH-01"));
        w.dateBox()->setText(QStringLiteral("2024/6/2"));
        scan(w, QStringLiteral("QH-02"));
        scan(w, QStringLiteral("QH-02"));
        QCOMPARE(w.grid()->rowCount(), 3);
        QCOMPARE(w.countLabel()->text(), QStringLiteral("记录数是：3条"));
        QCOMPARE(cell(w, 0, 1), QStringLiteral("2024-05-01"));
        QCOMPARE(cell(w, 0, 2), QStringLiteral("2024-06-01"));
        QCOMPARE(cell(w, 2, 2), QStringLiteral("2024-06-02"));
        QVERIFY(env.prompt.shown.isEmpty());

        w.command(signbackcmd::Ok)->click();
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.last()->text, QStringLiteral("处理完成\r\n本次共处理3张单据"));
        QCOMPARE(env.prompt.last()->title, QStringLiteral("成功"));
        const QSqlRecord a = note(env.db(), QStringLiteral("QH-01"));
        QCOMPARE(a.value(0).toString(), QStringLiteral("已签回"));
        QCOMPARE(a.value(1).toString(), QStringLiteral("2024-06-01"));
        QCOMPARE(a.value(2).toString(), QStringLiteral("张会计"));
        QCOMPARE(note(env.db(), QStringLiteral("QH-02")).value(1).toString(), QStringLiteral("2024-06-02"));
        QCOMPARE(note(env.db(), QStringLiteral("QH-06")).value(0).toString(), QStringLiteral("已打印"));
        QCOMPARE(w.grid()->rowCount(), 0);
        QVERIFY(w.numberBox()->text().isEmpty());
        QCOMPARE(w.dateBox()->text(), QStringLiteral("2024-06-02"));
        QCOMPARE(w.countLabel()->text(), QStringLiteral("记录数是：3条"));
    }

    void confirmOnEmptyGridCountsZero()
    {
        test::TestEnv env;
        PiLiangHK w;
        w.command(signbackcmd::Ok)->click();
        QCOMPARE(env.prompt.last()->text, QStringLiteral("处理完成\r\n本次共处理0张单据"));
    }

    void failureOnSecondRowChangesNoNote()
    {
        test::TestEnv env;
        seed(env.db());
        PiLiangHK w;
        scan(w, QStringLiteral("QH-01"));
        scan(w, QStringLiteral("QH-02"));
        scan(w, QStringLiteral("QH-06"));
        env.db().exec(QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE ON T_开单_主信息 "
                                     "WHEN OLD.送货单号 = 'QH-02' BEGIN SELECT RAISE(ABORT, '单据已锁定'); END"));
        w.command(signbackcmd::Ok)->click();
        QCOMPARE(env.prompt.shown.size(), 1);
        const QString text = env.prompt.last()->text;
        QVERIFY2(text.startsWith(QStringLiteral("出错:PiLiangHK.frm，过程：up_ZhuangTai,")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("QH-02")));
        QVERIFY(text.contains(QStringLiteral("单据已锁定")));
        QCOMPARE(note(env.db(), QStringLiteral("QH-01")).value(0).toString(), QStringLiteral("未打印"));
        QVERIFY(note(env.db(), QStringLiteral("QH-01")).value(1).isNull());
        QCOMPARE(w.grid()->rowCount(), 3);
    }

    // A note deleted between its scan and 确定 stops the batch by name.
    void vanishedNoteStopsTheBatch()
    {
        test::TestEnv env;
        seed(env.db());
        PiLiangHK w;
        scan(w, QStringLiteral("QH-01"));
        scan(w, QStringLiteral("QH-02"));
        env.db().exec(QStringLiteral("DELETE FROM T_开单_主信息 WHERE 送货单号 = 'QH-02'"));
        w.command(signbackcmd::Ok)->click();
        QVERIFY(env.prompt.last()->text.contains(QStringLiteral("QH-02")));
        QCOMPARE(note(env.db(), QStringLiteral("QH-01")).value(0).toString(), QStringLiteral("未打印"));
        QCOMPARE(w.grid()->rowCount(), 2);
    }

    void dateBoxMustHoldADate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");    // empty = refused
        QTest::newRow("iso") << "2024-03-05" << "2024-03-05";
        QTest::newRow("short") << "2024-3-5" << "2024-03-05";
        QTest::newRow("slashes") << "2024/3/5" << "2024-03-05";
        QTest::newRow("digits") << "20240305" << "2024-03-05";
        QTest::newRow("no month 13") << "2024-13-01" << "";
        QTest::newRow("no 30 Feb") << "2024-02-30" << "";
        QTest::newRow("words") << "明天" << "";
        QTest::newRow("empty") << "" << "";
    }
    void dateBoxMustHoldADate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        test::TestEnv env;
        seed(env.db());
        PiLiangHK w;
        w.dateBox()->setText(typed);
        scan(w, QStringLiteral("QH-01"));
        if (stored.isEmpty()) {
            QCOMPARE(w.grid()->rowCount(), 0);
            QVERIFY(env.prompt.shown.isEmpty());
            QVERIFY2(w.reportLine()->toPlainText().startsWith(QStringLiteral("未加入列表：QH-01（签回日期")),
                     qPrintable(w.reportLine()->toPlainText()));
            QCOMPARE(w.numberBox()->text(), QStringLiteral("QH-01"));
        } else {
            QCOMPARE(cell(w, 0, 2), stored);
            QCOMPARE(w.dateBox()->text(), stored);
        }
    }

    void calendarFillsTheDateBox()
    {
        test::TestEnv env;
        PiLiangHK w;
        w.show();
        w.dateBox()->setText(QStringLiteral("2023-11-20"));
        w.Command5_Click();
        QVERIFY(w.calendarFrame()->isVisible());
        QCOMPARE(w.calendar()->shownDate(), QDate(2023, 11, 20));
        w.calendar()->lblnumber_Click(frmcalendar::dayIndex(7));
        w.calendar()->cmdok_Click();
        QCOMPARE(w.dateBox()->text(), QStringLiteral("2023-11-07"));
        QVERIFY(!w.calendarFrame()->isVisible());
        w.Command5_Click();
        w.Command5_Click();
        QVERIFY(!w.calendarFrame()->isVisible());
    }

    // With the mouse, as the operator does: a day click chooses it at once,
    // a click on the calendar between its controls keeps it open, a click
    // elsewhere in the window closes it.
    void calendarByMouse()
    {
        test::TestEnv env;
        PiLiangHK w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.dateBox()->setText(QStringLiteral("2023-11-20"));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Command5")), Qt::LeftButton);
        QVERIFY(w.calendarFrame()->isVisible());
        QTest::mouseClick(w.calendar()->weekdayLabel(), Qt::LeftButton);
        QVERIFY(w.calendarFrame()->isVisible());
        QTest::mouseClick(w.calendar()->dayLabel(frmcalendar::dayIndex(7)), Qt::LeftButton);
        QCOMPARE(w.dateBox()->text(), QStringLiteral("2023-11-07"));
        QVERIFY(!w.calendarFrame()->isVisible());

        w.Command5_Click();
        QVERIFY(w.calendarFrame()->isVisible());
        QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(2, w.height() - 2));
        QVERIFY(!w.calendarFrame()->isVisible());
        QCOMPARE(w.dateBox()->text(), QStringLiteral("2023-11-07"));
    }

    // After 确定 the next scan goes straight into the number box.
    void confirmLeavesTheNumberBoxReady()
    {
        test::TestEnv env;
        seed(env.db());
        PiLiangHK w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        scan(w, QStringLiteral("QH-01"));
        QTest::mouseClick(w.command(signbackcmd::Ok), Qt::LeftButton);
        QCOMPARE(w.grid()->rowCount(), 0);
        QTRY_VERIFY(w.numberBox()->hasFocus());
    }

    // One look-up per scan: it must seek, never scan the notes.
    void lookupSeeksByIndex()
    {
        test::TestEnv env;
        const auto plan = env.db().rows(QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT 送货日期, 单据状态 FROM T_开单_主信息 WHERE 送货单号 = ? LIMIT 1"),
            {QStringLiteral("x")});
        QString detail;
        for (const QSqlRecord& r : plan)
            detail += r.value(QStringLiteral("detail")).toString() + QLatin1Char(' ');
        QVERIFY2(detail.contains(QStringLiteral("USING INDEX")), qPrintable(detail));
    }
};

QTEST_MAIN(TstPiLiangHK)
#include "tst_pilianghk.moc"
