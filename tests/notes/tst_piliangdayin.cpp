// Batch printing: the list by state, the tick column, the print loop through
// the note print job, and where a batch goes.
#include "TestEnv.h"

#include "notes/FormatStore.h"

#include "notes/BatchPrint.h"
#include "notes/NotePrintJob.h"
#include "notes/NotesWindows.h"
#include "notes/PiLiangDaYin.h"
#include "notes/PrinterService.h"
#include "platform/grid/ListGrid.h"
#include "platform/report/Report.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace orl;

namespace {

struct Note {
    const char* number;
    const char* state;
};

// Newest last: the list shows them newest first.
const Note kNotes[] = {
    {"PD-001", "未打印"}, {"PD-002", "已打印"}, {"PD-003", "已签回"}, {"PD-004", "未打印"},
    {"PD-005", "已作废"}, {"PD-006", "已收款"}, {"PD-007", "未打印"},
};

void seed(test::TestEnv& env)
{
    Database& db = env.db();
    for (const Note& n : kNotes) {
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 数量, 金额, 单据状态) "
                               "VALUES (?, '东莞市宏达五金', '2024-05-06', '2024-05-06 08:00:00', 2, 30, ?)"),
                {QString::fromUtf8(n.number), QString::fromUtf8(n.state)});
        db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品名称, 数量, 单价, 金额) VALUES (?, '膨胀螺丝', 2, 15, 30)"),
                {QString::fromUtf8(n.number)});
    }
    mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
}

QString stateOf(Database& db, const QString& n)
{
    return db.scalar(QStringLiteral("SELECT 单据状态 FROM T_开单_主信息 WHERE 送货单号 = ?"), {n}).toString();
}

// Ticks every listed note and prints the batch into one PDF file.
void printEveryListedNote(test::TestEnv& env, const QString& pdf)
{
    report::Report::setPrintRedirect(pdf);
    PiLiangDaYin w;
    w.button1(batchcmd::TickAll)->click();
    env.prompt.answer(Prompt::AnswerOk);
    w.button1(batchcmd::PrintNow)->click();
    report::Report::setPrintRedirect(QString());
}

QStringList column(const PiLiangDaYin& w, int c)
{
    QStringList out;
    for (int r = 0; r < w.grid1()->rowCount(); ++r)
        out << w.grid1()->text(r, c);
    return out;
}

// Records the notes in the order they come and prints them for real into an
// in-memory PDF (so the job's print end moves the state); the note named in
// failOn fails instead.
class FakeTarget : public BatchPrintTarget {
public:
    QStringList printed;
    QString failOn;
    QString reason;
    QList<int> busyWhilePrinting;
    QList<int> widestNeeded; // the window's minimum width while each note prints
    PiLiangDaYin* window = nullptr;

    QString unusableReason() override { return reason; }
    bool print(NotePrintJob& job, QWidget*, QString* error) override
    {
        if (window) {
            busyWhilePrinting << int(window->isPrinting());
            widestNeeded << window->minimumSizeHint().width();
        }
        if (job.danHao() == failOn) {
            *error = QStringLiteral("卡纸");
            return false;
        }
        printed << job.danHao();
        if (!m_writer) {
            m_buffer.open(QIODevice::WriteOnly);
            m_writer = std::make_unique<QPdfWriter>(&m_buffer);
        }
        return job.printOnto(m_painter, *m_writer);
    }
    bool finish(QString*) override { return !m_painter.isActive() || m_painter.end(); }

private:
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
};

} // namespace

class TstPiLiangDaYin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerNotesWindows(windows()); }

    void listsTheTickedStates()
    {
        test::TestEnv env;
        seed(env);
        PiLiangDaYin w;
        QCOMPARE(w.windowTitle(), QStringLiteral("批量打印"));
        QCOMPARE(w.grid1()->gridModel()->headerTexts().first(), QStringLiteral("选择"));
        QCOMPARE(column(w, PiLiangDaYin::kNumberColumn), (QStringList{"PD-007", "PD-004", "PD-001"}));
        QCOMPARE(column(w, PiLiangDaYin::kTickColumn), (QStringList{"", "", ""}));
        QCOMPARE(w.label1()->text(), QStringLiteral("3条单据"));

        w.ssCheck(batchstate::Printed)->click(); // 已打印 too
        w.ssCheck(batchstate::Paid)->click();    // 已收款 too
        QCOMPARE(column(w, PiLiangDaYin::kNumberColumn),
                 (QStringList{"PD-007", "PD-006", "PD-004", "PD-002", "PD-001"}));
        QCOMPARE(w.label1()->text(), QStringLiteral("5条单据"));

        // No state: nothing listed, and 查询 does nothing.
        for (int i : {batchstate::Unprinted, batchstate::Printed, batchstate::Paid})
            w.ssCheck(i)->click();
        QCOMPARE(w.grid1()->rowCount(), 0);
        QCOMPARE(w.label1()->text(), QString());
        w.button1(batchcmd::Query)->click();
        QCOMPARE(w.grid1()->rowCount(), 0);
        // 已作废 has no box: a void note is never listed.
        for (int i = 0; i < batchstate::Count; ++i)
            w.ssCheck(i)->click();
        QVERIFY(!column(w, PiLiangDaYin::kNumberColumn).contains(QStringLiteral("PD-005")));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    // A list whose reading stops part-way offers nothing: 299 of 300 notes
    // are not the notes in the ticked states, and a batch of them would leave
    // one out unseen. The read error is said.
    void listReadPartWayOffersNothing()
    {
        test::TestEnv env;
        Database& db = env.db();
        {
            Transaction tx(db);
            for (int i = 1; i <= 300; ++i)
                db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 数量, 金额, 单据状态) "
                                       "VALUES (?, '东莞市宏达五金', 2, 30, '未打印')"),
                        {QStringLiteral("PD-%1").arg(i, 4, 10, QLatin1Char('0'))});
            tx.commit();
        }
        // The oldest note, the 300th of the list (newest first), cannot be
        // read; the first block of rows can.
        db.exec(QStringLiteral("DROP VIEW DV_送货单列表"));
        db.exec(QStringLiteral("CREATE VIEW DV_送货单列表 AS SELECT 序号, 送货单号, 送货日期, 客户名称, %1 AS 数量, "
                               "金额, 制单时间 AS 制单日期, 单据状态 FROM T_开单_主信息 ORDER BY 序号 DESC")
                    .arg(test::unreadableAt(QStringLiteral("序号"), 1, QStringLiteral("数量"))));
        PiLiangDaYin w;
        QCOMPARE(w.grid1()->rowCount(), 0);
        QCOMPARE(w.label1()->text(), QString());
        QCOMPARE(env.prompt.shown.size(), 1);
        const auto& said = env.prompt.shown.first();
        QVERIFY2(said.text.startsWith(QStringLiteral("出错:PiLiangDaYin.frm，过程：jiazai,单据列表没有读完（")),
                 qPrintable(said.text));
        QVERIFY2(said.text.contains(QStringLiteral("integer overflow")), qPrintable(said.text));
        QVERIFY(said.text.endsWith(QStringLiteral("不能批量打印。")));
        QCOMPARE(said.icon, Prompt::Critical);

        // Nothing to tick, nothing printed.
        FakeTarget target;
        w.setPrintTarget(&target);
        w.button1(batchcmd::TickAll)->click();
        env.prompt.answer(Prompt::AnswerOk);
        w.button1(batchcmd::PrintNow)->click();
        QVERIFY(target.printed.isEmpty());
        QCOMPARE(env.prompt.last()->text, QStringLiteral("没有勾选要打印的单据。\r\n请在“选择”列勾选单据，或点击“全选中”。"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T_开单_主信息 WHERE 单据状态 = '未打印'")).toInt(), 300);
    }

    // Ticked rows print in list order; only 未打印 ones become 已打印 (red).
    void printsTickedRowsInListOrder()
    {
        test::TestEnv env;
        seed(env);
        PiLiangDaYin w;
        FakeTarget target;
        target.window = &w;
        w.setPrintTarget(&target);
        w.ssCheck(batchstate::Printed)->click(); // 未打印 and 已打印: PD-007, PD-004, PD-002, PD-001
        ListGridModel* m = w.grid1()->gridModel();
        m->setChecked(0, PiLiangDaYin::kTickColumn, true);
        m->setChecked(2, PiLiangDaYin::kTickColumn, true);
        m->setChecked(3, PiLiangDaYin::kTickColumn, true);
        env.prompt.answer(Prompt::AnswerOk);
        w.show();
        const int needed = w.minimumSizeHint().width();
        w.button1(batchcmd::PrintNow)->click();

        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("已选中了 3 条单据\r\n\r\n确定要批量打印吗？")});
        // The progress text fits the room the window has from the start.
        QCOMPARE(target.widestNeeded, (QList<int>{needed, needed, needed}));
        QCOMPARE(env.prompt.shown[0].title, QStringLiteral("询问"));
        QCOMPARE(target.printed, (QStringList{"PD-007", "PD-002", "PD-001"}));
        QCOMPARE(target.busyWhilePrinting, (QList<int>{1, 1, 1}));
        QVERIFY(!w.isPrinting());
        QCOMPARE(stateOf(env.db(), "PD-007"), QStringLiteral("已打印"));
        QCOMPARE(stateOf(env.db(), "PD-002"), QStringLiteral("已打印"));
        QCOMPARE(stateOf(env.db(), "PD-001"), QStringLiteral("已打印"));
        QCOMPARE(stateOf(env.db(), "PD-004"), QStringLiteral("未打印")); // not ticked
        QCOMPARE(column(w, PiLiangDaYin::kStateColumn), (QStringList{"已打印", "未打印", "已打印", "已打印"}));
        QCOMPARE(m->rowTextColor(0).rgb(), QColor(Qt::red).rgb());
        QCOMPARE(m->rowTextColor(1).rgb(), QColor(Qt::black).rgb());
        QCOMPARE(m->rowTextColor(2).rgb(), QColor(Qt::black).rgb()); // was 已打印 already
        QCOMPARE(m->rowTextColor(3).rgb(), QColor(Qt::red).rgb());
        // Ticks stay; the count comes back after the progress.
        QCOMPARE(column(w, PiLiangDaYin::kTickColumn), (QStringList{"1", "", "1", "1"}));
        QCOMPARE(w.label1()->text(), QStringLiteral("4条单据"));
    }

    void stopsAtTheFirstFailure()
    {
        test::TestEnv env;
        seed(env);
        PiLiangDaYin w;
        FakeTarget target;
        target.failOn = QStringLiteral("PD-004");
        w.setPrintTarget(&target);
        w.button1(batchcmd::TickAll)->click(); // 全选中: PD-007, PD-004, PD-001
        env.prompt.answer(Prompt::AnswerOk);
        w.button1(batchcmd::PrintNow)->click();

        QCOMPARE(target.printed, QStringList{"PD-007"});
        QCOMPARE(stateOf(env.db(), "PD-007"), QStringLiteral("已打印"));
        QCOMPARE(stateOf(env.db(), "PD-004"), QStringLiteral("未打印"));
        QCOMPARE(stateOf(env.db(), "PD-001"), QStringLiteral("未打印"));
        QCOMPARE(column(w, PiLiangDaYin::kStateColumn), (QStringList{"已打印", "未打印", "未打印"}));
        QCOMPARE(env.prompt.shown.size(), 2);
        const auto& error = env.prompt.shown[1];
        QVERIFY2(error.text.startsWith(QStringLiteral("出错:PiLiangDaYin.frm，过程：pl_print,")), qPrintable(error.text));
        QVERIFY(error.text.contains(QStringLiteral("PD-004")));
        QVERIFY(error.text.contains(QStringLiteral("其后的 1 张单据没有打印")));
    }

    // Nothing ticked is said at once, before a format is chosen or a question
    // asked; a cancelled question prints nothing.
    void nothingTickedOrCancelledPrintsNothing_data()
    {
        QTest::addColumn<bool>("tickAll");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing ticked")
            << false << int(Prompt::AnswerOk)
            << QStringLiteral("没有勾选要打印的单据。\r\n请在“选择”列勾选单据，或点击“全选中”。");
        QTest::newRow("all ticked, cancel") << true << int(Prompt::AnswerCancel)
                                            << QStringLiteral("已选中了 3 条单据\r\n\r\n确定要批量打印吗？");
    }
    void nothingTickedOrCancelledPrintsNothing()
    {
        QFETCH(bool, tickAll);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        test::TestEnv env;
        seed(env);
        PiLiangDaYin w;
        FakeTarget target;
        w.setPrintTarget(&target);
        w.button1(batchcmd::TickAll)->click();
        if (!tickAll)
            w.button1(batchcmd::ClearAll)->click(); // 全取消
        env.prompt.answer(Prompt::Answer(answer));
        w.button1(batchcmd::PrintNow)->click();
        QCOMPARE(env.prompt.texts(), QStringList{shown});
        QVERIFY(target.printed.isEmpty());
        QCOMPARE(stateOf(env.db(), "PD-001"), QStringLiteral("未打印"));
    }

    // No printer to use: said before anything else happens, naming the
    // cause: a print service that is stopped lists no printer whatever is
    // installed, and is not said to be "no printer installed".
    void refusesWithoutPrinter_data()
    {
        QTest::addColumn<bool>("serviceRunning");
        QTest::addColumn<QString>("text");
        QTest::newRow("no printer installed") << true << QStringLiteral("没有安装打印机，不能批量打印。");
        QTest::newRow("print service stopped")
            << false << QStringLiteral("系统的打印服务（CUPS）没有运行，不能批量打印。");
    }

    void refusesWithoutPrinter()
    {
        QFETCH(bool, serviceRunning);
        QFETCH(QString, text);
        test::TestEnv env;
        seed(env);
        FakePrinterService printers; // no printer listed
        printers.running = serviceRunning;
        QVERIFY(report::Report::printRedirect().isEmpty());
        PiLiangDaYin w;
        w.button1(batchcmd::TickAll)->click();
        w.button1(batchcmd::PrintNow)->click();
        QCOMPARE(env.prompt.shown.size(), 1);
        QVERIFY2(env.prompt.shown[0].text.startsWith(text), qPrintable(env.prompt.shown[0].text));
        QCOMPARE(env.prompt.shown[0].text.contains(QStringLiteral("没有安装打印机")), serviceRunning);
        QCOMPARE(stateOf(env.db(), "PD-001"), QStringLiteral("未打印"));
        QCOMPARE(column(w, PiLiangDaYin::kStateColumn), (QStringList{"未打印", "未打印", "未打印"}));

        // With a printer installed the check passes (the batch is then cancelled).
        printers.list = {{QStringLiteral("HP_LaserJet"), QStringLiteral("hpcups"), QStringLiteral("usb://HP")}};
        DefaultPrinterTarget target;
        QCOMPARE(target.unusableReason(), QString());
    }

    // A batch into one PDF file: every note begins a page of the same file.
    void batchIntoOnePdf()
    {
        test::TestEnv env;
        seed(env);
        const QString pdf = env.path(QStringLiteral("batch.pdf"));
        printEveryListedNote(env, pdf);
        QCOMPARE(env.prompt.shown.size(), 1);
        for (const char* n : {"PD-007", "PD-004", "PD-001"})
            QCOMPARE(stateOf(env.db(), QString::fromLatin1(n)), QStringLiteral("已打印"));
        const QString text = test::pdfText(pdf);
        if (text.isEmpty())
            QSKIP("pdftotext is not installed");
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[0].contains(QStringLiteral("PD-007")));
        QVERIFY(pages[1].contains(QStringLiteral("PD-004")));
        QVERIFY(pages[2].contains(QStringLiteral("PD-001")));
    }

    // A picture the format names but that is not read is told once, after
    // the batch, not once per note.
    void pictureLeftOutIsToldOncePerBatch()
    {
        test::TestEnv env;
        seed(env);
        FormatStore store(env.db());
        const auto format = store.defaultFormat();
        QVERIFY(format);
        QVERIFY(store.replace(format->name,
                              test::withPictureFile(*store.readFile(format->id), QStringLiteral("/dev/zero"))));
        const QString pdf = env.path(QStringLiteral("batch.pdf"));
        printEveryListedNote(env, pdf);
        QCOMPARE(env.prompt.shown.size(), 2);
        QVERIFY2(env.prompt.shown[1].text.contains(QStringLiteral("“/dev/zero”不是普通文件")),
                 qPrintable(env.prompt.shown[1].text));
        for (const char* n : {"PD-007", "PD-004", "PD-001"})
            QCOMPARE(stateOf(env.db(), QString::fromLatin1(n)), QStringLiteral("已打印"));
    }

    void printerButtonOpensTheDefaultPrinterWindow()
    {
        test::TestEnv env;
        FakePrinterService printers;
        PiLiangDaYin w;
        auto opened = test::onModal<QDialog>([](QDialog& d) {
            QCOMPARE(QString::fromLatin1(d.metaObject()->className()), QStringLiteral("orl::Printer_set"));
        });
        w.button1(batchcmd::SetPrinter)->click();
        QVERIFY(*opened);
    }
};

QTEST_MAIN(TstPiLiangDaYin)
#include "tst_piliangdayin.moc"
