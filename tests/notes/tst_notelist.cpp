/*
 * Drives the delivery-note list, its bulk-state window and the batch-print window through their
 * real buttons and methods, then compares the grid, the database tables and the recorded prompts.
 * Each test builds its own TestEnv, fills the database where it needs notes, and only then opens
 * the list, because the list reads its rows while it is being constructed. Answers to questions
 * and file dialogs are queued on env.prompt before the click that asks for them. The main state,
 * the window registry and the FakeEntry counters outlive a single test, so init() sets them again
 * before each run.
 */
#include "TestEnv.h"

#include "notes/NoteListStore.h"
#include "notes/NotesWindows.h"
#include "notes/PiLiangCL.h"
#include "notes/PiLiangDaYin.h"
#include "notes/SongHuoDanList.h"
#include "platform/grid/ListGrid.h"
#include "platform/report/Report.h"
#include "services/MainModule.h"
#include "services/Permission.h"
#include "services/SheetExportDialog.h"
#include "services/WindowRegistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

using namespace orl;

namespace {

// Compared as a whole, line breaks included, so a changed word or a lost blank line in the message
// fails the rights test.
const QString kNoRight = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");

// Stands in for the entry window: records the notes it was asked to load.
class FakeEntry : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Static because a new FakeEntry is created for each opening and the tests never hold a
    // pointer to one; the record has to outlive the dialog. init() empties it.
    static inline QStringList loaded;
    static inline int shown = 0;
    // Invokable, so a caller can hand over the note number by method name without knowing this
    // class.
    Q_INVOKABLE void load_data(const QString& danHao) { loaded << danHao; }
    // Returns at once instead of running an event loop, so a click that opens the entry window
    // comes back to the test without anyone closing a dialog.
    int exec() override
    {
        ++shown;
        return Accepted;
    }
};

// One seeded note. The five rows below cover five different states, and three of them share a
// customer, so a filter on that customer gives SH-005, SH-003 and SH-001, with the void note among
// them.
struct Note {
    const char* number;
    const char* customer;
    const char* state;
};

// Stored in this order, so 序号 rises down the table.
const Note kNotes[] = {
    {"SH-001", "广州恒通建材", "未打印"}, {"SH-002", "佛山顺达五金", "已打印"},
    {"SH-003", "广州恒通建材", "已签回"}, {"SH-004", "东莞永信电器", "已收款"},
    {"SH-005", "广州恒通建材", "已作废"},
};

// Call this before constructing a list that should show the notes. 序号 is not supplied, so the
// table numbers the notes in insertion order, and the newest-first lists begin at the end of
// kNotes.
void seed(Database& db)
{
    for (const Note& n : kNotes) {
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 数量, 金额, 单据状态) "
                               "VALUES (?, ?, '2024-03-15', '2024-03-15 09:30:00', 3, 120.5, ?)"),
                {QString::fromUtf8(n.number), QString::fromUtf8(n.customer), QString::fromUtf8(n.state)});
        // Two lines for each note let the delete tests tell "lines gone" (0) from "lines kept"
        // (2), separately from the single header row.
        for (int i = 0; i < 2; ++i)
            db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品编号, 数量, 单价, 金额) VALUES (?, 'P', 1, 1, 1)"),
                    {QString::fromUtf8(n.number)});
    }
}

// Reads only the rows the grid holds at this moment. With a small block size that can be fewer
// than the query would give.
QStringList column(const SongHuoDanList& w, int c)
{
    QStringList out;
    for (int r = 0; r < w.grid()->rowCount(); ++r)
        out << w.grid()->text(r, c);
    return out;
}

// Asks the table and not the grid, so a test can tell a state that was saved from one that is
// merely displayed.
QString stateOf(Database& db, const QString& n)
{
    return db.scalar(QStringLiteral("SELECT 单据状态 FROM T_开单_主信息 WHERE 送货单号 = ?"), {n}).toString();
}

// The table name is pasted into the text because SQL placeholders cannot stand for identifiers;
// the note number is bound. Pass fixed table names only.
int count(Database& db, const QString& table, const QString& n)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE 送货单号 = ?").arg(table), {n}).toInt();
}

// Turns the current user into user 2 and stores a refusal for one right of the list window. Call
// it before the button is pressed; the next init() switches back to user 1.
void denyRight(Database& db, const QString& right)
{
    mainState().strYongHuID = QStringLiteral("2");
    const QString number = getMoKuaiBianHao(db, QStringLiteral("送货单列表"), right);
    // An empty number would turn into 0 in toInt() below, and the refusal would then be stored for
    // the wrong module.
    QVERIFY(!number.isEmpty());
    db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (2, ?, '0')"), {number.toInt()});
}

// Gives its columns in the order the list shows them, with 制单时间 renamed to the heading the list
// uses. Unlike the default list it does not leave out void notes.
BoundSql customerFilter(const QString& customer)
{
    return {QStringLiteral("SELECT 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单时间 AS 制单日期, 单据状态 "
                           "FROM T_开单_主信息 WHERE 客户名称 = ? ORDER BY 序号 DESC"),
            {customer}};
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, which then runs once for each row.
class TstNoteList : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test and before every data row, so a user changed by
    // denyRight() or a counter raised by one row does not reach the next.
    void init()
    {
        mainState().strYongHuID = QStringLiteral("1");
        mainState().strYongHuMing = QStringLiteral("管理员");
        registerNotesWindows(windows());
        // Added after the notes windows, so the fake is the last registration under this name. The
        // tests for Edit, Add and double-click count on the registry opening it.
        windows().add(QStringLiteral("SongHuoDan2"),
                      [](QWidget* parent, const QVariantMap&) { return new FakeEntry(parent); });
        FakeEntry::loaded.clear();
        FakeEntry::shown = 0;
    }

    void defaultListHidesVoidAndColoursStates()
    {
        // Declared before the window, here and in the other tests, so that it is destroyed after
        // it: the window's database must still exist while the window is torn down.
        test::TestEnv env;
        seed(env.db());
        SongHuoDanList w;
        QCOMPARE(w.windowTitle(), QStringLiteral("送货单列表"));
        QCOMPARE(w.grid()->gridModel()->headerTexts(), NoteListStore::columns());
        // Five notes are stored, and void SH-005 is left out. The row numbers used in later tests
        // follow from this order: row 0 is SH-004, row 1 SH-003, row 2 SH-002 and row 3 SH-001.
        QCOMPARE(column(w, 1), (QStringList{"SH-004", "SH-003", "SH-002", "SH-001"}));
        QCOMPARE(w.grid()->text(0, 2), QStringLiteral("2024-03-15"));
        QCOMPARE(w.grid()->text(0, 6), QStringLiteral("2024-03-15 09:30:00"));
        ListGridModel* m = w.grid()->gridModel();
        QCOMPARE(m->rowTextColor(0), QColor(Qt::red));     // 已收款
        QCOMPARE(m->rowTextColor(1), QColor(Qt::blue));    // 已签回
        QCOMPARE(m->rowTextColor(2), QColor(Qt::black));
        QCOMPARE(m->rowTextColor(3), QColor(Qt::black));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    // A note total of 1234568.191 shows whole, with every decimal it holds,
    // and so does every other figure, in each list of notes.
    void figuresShowWhole_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("送货单列表") << QStringLiteral("SongHuoDanList");
        QTest::newRow("批量打印") << QStringLiteral("PiLiangDaYin");
    }
    void figuresShowWhole()
    {
        QFETCH(QString, window);
        test::TestEnv env;
        seed(env.db());
        mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
        // Inserted last, so the note has the highest 序号 and lands in row 0. Its quantity has ten
        // digits: formatting with six significant digits would turn 1234568.191 into 1.23457e+06.
        env.db().exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 数量, 金额, 单据状态) "
                                     "VALUES ('SH-BIG', '广州恒通建材', '2024-03-16', '2024-03-16 10:00:00', "
                                     "1234568.191, 24691363.82, '未打印')"));
        // Owns whichever window the row asks for. The grid pointer is taken while the concrete
        // type is still known and stays valid as long as this owner lives.
        std::unique_ptr<QWidget> w;
        ListGrid* grid = nullptr;
        if (window == QLatin1String("SongHuoDanList")) {
            auto* list = new SongHuoDanList;
            grid = list->grid();
            w.reset(list);
        } else {
            auto* batch = new PiLiangDaYin;
            grid = batch->grid1();
            w.reset(batch);
        }
        w->show();
        // Column widths can only be judged once the window is really on screen, so the test waits
        // for it before looking for cut cells.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(grid->text(0, QStringLiteral("送货单号")), QStringLiteral("SH-BIG"));
        QCOMPARE(grid->text(0, QStringLiteral("数量")), QStringLiteral("1234568.191"));
        QCOMPARE(grid->text(0, QStringLiteral("金额")), QStringLiteral("24691363.82"));
        // The comparisons above check the text of the cells; this one checks that the columns are
        // wide enough for it. An empty result means that no cell in these columns is cut off.
        QCOMPARE(test::cutCell(*grid, {"序号", "数量", "金额"}), QString());
        mainState().strTemplatePath.clear();
    }

    void refreshKeepsFilterAndANewWindowStartsOver()
    {
        test::TestEnv env;
        seed(env.db());
        {
            // The inner scope ends this window's life, so the fresh list below can show that the
            // filter belonged to the window and was not kept anywhere else.
            SongHuoDanList w;
            QVERIFY(w.loadData(customerFilter(QStringLiteral("广州恒通建材"))));
            // A filter may show void notes; they stay black.
            QCOMPARE(column(w, 1), (QStringList{"SH-005", "SH-003", "SH-001"}));
            QCOMPARE(w.grid()->gridModel()->rowTextColor(0), QColor(Qt::black));
            // One new note matches the filter and one does not. Refresh must therefore add SH-006
            // and leave out SH-007, which shows that it ran the filter again and not the default
            // query.
            env.db().exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 单据状态) VALUES "
                                         "('SH-006', '广州恒通建材', '未打印'), ('SH-007', '别家', '未打印')"));
            w.command1(notelistcmd::Refresh)->click();
            QCOMPARE(column(w, 1), (QStringList{"SH-006", "SH-005", "SH-003", "SH-001"}));
        }
        // Seven notes are stored by now; without void SH-005 the default query gives six, SH-007
        // among them.
        SongHuoDanList fresh;
        QCOMPARE(column(fresh, 1), (QStringList{"SH-007", "SH-006", "SH-004", "SH-003", "SH-002", "SH-001"}));
    }

    // The query arrives by name too, the way a window that cannot include
    // the list hands it over.
    void loadDataThroughTheMetaObject()
    {
        test::TestEnv env;
        seed(env.db());
        SongHuoDanList w;
        // Starts as false, so the test fails if the call never delivers a result. invokeMethod's
        // own return value says only that the method was found and called; ok carries what
        // loadData answered.
        bool ok = false;
        // Arguments are matched by the spelling of their type name, which is why BoundSql is
        // written with its namespace here.
        QVERIFY(QMetaObject::invokeMethod(&w, "loadData", Q_RETURN_ARG(bool, ok),
                                          Q_ARG(orl::BoundSql, customerFilter(QStringLiteral("东莞永信电器")))));
        QVERIFY(ok);
        QCOMPARE(column(w, 1), QStringList{"SH-004"});
    }

    void failedQueryKeepsRowsAndSaysSo()
    {
        test::TestEnv env;
        seed(env.db());
        SongHuoDanList w;
        // Puts a filter in place first, so that the rows kept after the failure can be told apart
        // from those of the default query.
        QVERIFY(w.loadData(customerFilter(QStringLiteral("广州恒通建材"))));
        QVERIFY(!w.loadData({QStringLiteral("SELECT 序号 FROM 没有这张表 WHERE 客户名称 = ?"), {QStringLiteral("x")}}));
        QCOMPARE(column(w, 1), (QStringList{"SH-005", "SH-003", "SH-001"}));
        QCOMPARE(env.prompt.shown.size(), 1);
        // Only the beginning is compared, because the database's own error text follows it.
        QVERIFY(env.prompt.last()->text.startsWith(QStringLiteral("出错:SongHuoDanList.frm，过程：bind_list,")));
        QCOMPARE(env.prompt.last()->icon, Prompt::Critical);
        // The failed query did not become the list's query.
        w.command1(notelistcmd::Refresh)->click();
        QCOMPARE(column(w, 1), (QStringList{"SH-005", "SH-003", "SH-001"}));
    }

    void rightsGuardTheirButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("emptyList");
        // Each button is tried on a full and on an empty list. The empty rows show that the right
        // is checked before the selection: a user with the right gets no message at all from an
        // empty list.
        for (bool empty : {false, true}) {
            // The suffix keeps the row names distinct, so a failure report tells which of the two
            // cases broke.
            const char* suffix = empty ? " (empty list)" : "";
            QTest::newRow(qPrintable(QStringLiteral("修改%1").arg(suffix))) << int(notelistcmd::Edit) << QStringLiteral("修改单据") << empty;
            QTest::newRow(qPrintable(QStringLiteral("删除%1").arg(suffix))) << int(notelistcmd::Delete) << QStringLiteral("删除单据") << empty;
            QTest::newRow(qPrintable(QStringLiteral("导出EXCEL%1").arg(suffix))) << int(notelistcmd::Export) << QStringLiteral("导出EXCEL") << empty;
        }
    }
    void rightsGuardTheirButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, right);
        QFETCH(bool, emptyList);
        test::TestEnv env;
        if (!emptyList)
            seed(env.db());
        denyRight(env.db(), right);
        SongHuoDanList w;
        // These answers are queued although no question is expected. If a button ignored the
        // right, the delete would be confirmed or the file written, and the checks below would
        // notice.
        env.prompt.answer(Prompt::AnswerYes);   // would confirm a delete
        env.prompt.answerFile(env.path(QStringLiteral("out.xlsx")));
        w.command1(button)->click();
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.last()->text, kNoRight);
        QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
        QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
        QCOMPARE(FakeEntry::shown, 0);
        // Four and not five, since the default list leaves out the void note.
        QCOMPARE(w.grid()->rowCount(), emptyList ? 0 : 4);
        QVERIFY(!QFile::exists(env.path(QStringLiteral("out.xlsx"))));
    }

    void emptyListButtonsDoNothing()
    {
        test::TestEnv env;
        SongHuoDanList w;
        // Add and Refresh are missing here because they need no selected note; the others must
        // return quietly when there is none.
        for (int b : {notelistcmd::Edit, notelistcmd::Delete, notelistcmd::Batch, notelistcmd::Preview,
                      notelistcmd::Print, notelistcmd::Export})
            w.command1(b)->click();
        w.Grid1_DblClick();
        QVERIFY(env.prompt.shown.isEmpty());
        QCOMPARE(FakeEntry::shown, 0);
    }

    void openNoteGoesThroughTheRegistry()
    {
        test::TestEnv env;
        seed(env.db());
        SongHuoDanList w;
        // Row 2 goes through the Edit button and row 1 through a double-click. The order of the
        // loaded numbers below proves that both routes take the note from the current row.
        w.grid()->setCurrentRow(2);
        w.command1(notelistcmd::Edit)->click();
        w.grid()->setCurrentRow(1);
        w.Grid1_DblClick();
        QCOMPARE(FakeEntry::loaded, (QStringList{"SH-002", "SH-003"}));
        QCOMPARE(FakeEntry::shown, 2);
        // No instance stays registered after the dialog closes, so the next opening starts with a
        // new entry window.
        QVERIFY(!windows().instance(QStringLiteral("SongHuoDan2")));
        // 新增 opens the entry window without a note.
        w.command1(notelistcmd::Add)->click();
        QCOMPARE(FakeEntry::shown, 3);
        QCOMPARE(FakeEntry::loaded.size(), 2);
    }

    void deleteRemovesHeaderAndLinesTogether_data()
    {
        QTest::addColumn<bool>("linesFail");
        QTest::newRow("both go") << false;
        QTest::newRow("second delete fails") << true;
    }
    void deleteRemovesHeaderAndLinesTogether()
    {
        QFETCH(bool, linesFail);
        test::TestEnv env;
        seed(env.db());
        // RAISE(ABORT) undoes just the statement that hit the trigger. A header deleted earlier in
        // the same transaction comes back only if the whole transaction is rolled back, and that
        // is what this row checks.
        if (linesFail)
            env.db().exec(QStringLiteral("CREATE TRIGGER no_line_delete BEFORE DELETE ON T_开单_明细 "
                                         "BEGIN SELECT RAISE(ABORT, '明细不能删除'); END"));
        SongHuoDanList w;
        w.grid()->setCurrentRow(1);   // SH-003
        env.prompt.answer(Prompt::AnswerYes);
        w.command1(notelistcmd::Delete)->click();
        // The question is the first prompt and the outcome the last, so both are read from the
        // same record.
        QCOMPARE(env.prompt.shown.first().text, QStringLiteral("确实要删除此单吗？删除后将不能恢复！"));
        QCOMPARE(env.prompt.shown.first().buttons, Prompt::YesNo);
        const QString sh3 = QStringLiteral("SH-003");
        if (linesFail) {
            QCOMPARE(count(env.db(), QStringLiteral("T_开单_主信息"), sh3), 1);
            QCOMPARE(count(env.db(), QStringLiteral("T_开单_明细"), sh3), 2);
            QVERIFY(env.prompt.last()->text.startsWith(QStringLiteral("出错:SongHuoDanList.frm，过程：del,")));
            QVERIFY(env.prompt.last()->text.contains(QStringLiteral("明细不能删除")));
            QVERIFY(!env.prompt.texts().contains(QStringLiteral("删除成功")));
            QCOMPARE(w.grid()->rowCount(), 4);
        } else {
            QCOMPARE(count(env.db(), QStringLiteral("T_开单_主信息"), sh3), 0);
            QCOMPARE(count(env.db(), QStringLiteral("T_开单_明细"), sh3), 0);
            // The neighbouring note still has its two lines, so the delete was limited to the
            // chosen number.
            QCOMPARE(count(env.db(), QStringLiteral("T_开单_明细"), QStringLiteral("SH-002")), 2);
            QCOMPARE(env.prompt.last()->text, QStringLiteral("删除成功"));
            QCOMPARE(column(w, 1), (QStringList{"SH-004", "SH-002", "SH-001"}));
            QCOMPARE(w.grid()->gridModel()->rowTextColor(0), QColor(Qt::red));
        }
    }

    void declinedDeleteKeepsTheNote()
    {
        test::TestEnv env;
        seed(env.db());
        SongHuoDanList w;
        env.prompt.answer(Prompt::AnswerNo);
        // No row is selected by the test, so the button works on the row that is current when the
        // list opens; the check below looks at SH-004, the first row.
        w.command1(notelistcmd::Delete)->click();
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(count(env.db(), QStringLiteral("T_开单_主信息"), QStringLiteral("SH-004")), 1);
    }

    void printEndMovesOnlyWeiDaYin_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("after");
        // The rows count from the newest note, so row 3 is SH-001 in state 未打印, the one note whose
        // state should change.
        QTest::newRow("未打印") << 3 << QStringLiteral("已打印");
        QTest::newRow("已打印") << 2 << QStringLiteral("已打印");
        QTest::newRow("已签回") << 1 << QStringLiteral("已签回");
        QTest::newRow("已收款") << 0 << QStringLiteral("已收款");
    }
    void printEndMovesOnlyWeiDaYin()
    {
        QFETCH(int, row);
        QFETCH(QString, after);
        test::TestEnv env;
        seed(env.db());
        mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
        SongHuoDanList w;
        w.grid()->setCurrentRow(row);
        // Taken before printing, so the check afterwards looks up the same note whatever happens
        // to the selection.
        const QString n = w.currentDanHao();
        const QString pdf = env.path(QStringLiteral("note.pdf"));
        report::Report::setPrintRedirect(pdf);
        w.command1(notelistcmd::Print)->click();
        // The redirect is static and would catch later prints too. It is cleared before the first
        // check, because a failing check leaves the function at once.
        report::Report::setPrintRedirect(QString());
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(stateOf(env.db(), n), after);
        // The grid has to show the new state in the same row, without a refresh by the test.
        QCOMPARE(w.grid()->text(row, SongHuoDanList::kStateColumn), after);
        // No stamp is written by printing.
        QVERIFY(env.db().scalar(QStringLiteral("SELECT count(*) FROM T_开单_主信息 WHERE 作废人 IS NOT NULL")).toInt() == 0);
        QVERIFY(env.prompt.shown.isEmpty());
    }

    // The bulk window over a filtered list: only the listed notes change,
    // each with its own stamp, and they stay listed until the next reload.
    void bulkVoidStampsEveryListedNote()
    {
        test::TestEnv env;
        seed(env.db());
        SongHuoDanList w;
        // Gives SH-004 and SH-003. Once voided, neither matches this filter any more, so rows
        // still listed at the end show that the list was updated in place and not queried again.
        QVERIFY(w.loadData({QStringLiteral("SELECT 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单日期, 单据状态 "
                                           "FROM DV_送货单列表 WHERE 单据状态 IN (?, ?) ORDER BY 序号 DESC"),
                            {QStringLiteral("已签回"), QStringLiteral("已收款")}}));
        // The window is never run with exec(); the test presses its buttons directly and reads
        // result() afterwards. It works on the list, so it is declared after the list and
        // destroyed before it.
        PiLiangCL cl(&w);
        // Needed because the window starts with the selected-row scope, which would change one
        // note only.
        cl.ssOption(batchscope::AllRows)->setChecked(true);
        cl.combo1()->setCurrentText(QStringLiteral("已作废"));
        env.prompt.answer(Prompt::AnswerYes);
        cl.pushButton(batchstatecmd::Ok)->click();
        QCOMPARE(env.prompt.shown.first().text, QStringLiteral("确定要把表格中所有单据，改成[已作废]状态吗？"));
        // The confirmation is the only prompt: a successful bulk change closes the window without
        // a further message.
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(cl.result(), int(QDialog::Accepted));
        const auto rows = env.db().rows(QStringLiteral("SELECT 送货单号, 单据状态, 作废人, 作废时间 FROM T_开单_主信息 "
                                                       "WHERE 送货单号 IN ('SH-003', 'SH-004')"));
        QCOMPARE(rows.size(), 2);
        for (const QSqlRecord& r : rows) {
            QCOMPARE(r.value(1).toString(), QStringLiteral("已作废"));
            QCOMPARE(r.value(2).toString(), QStringLiteral("管理员"));
            QVERIFY(QDateTime::fromString(r.value(3).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        }
        QCOMPARE(stateOf(env.db(), QStringLiteral("SH-001")), QStringLiteral("未打印"));
        QCOMPARE(column(w, SongHuoDanList::kStateColumn), (QStringList{"已作废", "已作废"}));
        // Row 0 was 已收款 and therefore red, so black shows that the colour follows the new state.
        QCOMPARE(w.grid()->gridModel()->rowTextColor(0), QColor(Qt::black));
    }

    // 批量处理 on the selected note (the window's default scope) writes the
    // state with its stamp, the operator and the time, and leaves the other
    // stamps as they were.
    void selectedNoteStateWithItsStamp_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("person");   // the stamp's columns
        QTest::addColumn<QString>("time");
        QTest::newRow("签回") << "已签回" << "签回人" << "签回时间";
        QTest::newRow("收款") << "已收款" << "收款人" << "收款时间";
        QTest::newRow("作废") << "已作废" << "作废人" << "作废时间";
    }
    void selectedNoteStateWithItsStamp()
    {
        QFETCH(QString, state);
        QFETCH(QString, person);
        QFETCH(QString, time);
        test::TestEnv env;
        seed(env.db());
        // Every note gets old stamps from another person first. A stamp that is wrongly
        // overwritten or cleared then differs from this value and is noticed.
        const QString earlier = QStringLiteral("2020-01-02 03:04:05");
        env.db().exec(QStringLiteral("UPDATE T_开单_主信息 SET 签回人 = '前任', 签回时间 = ?, 收款人 = '前任', "
                                     "收款时间 = ?, 作废人 = '前任', 作废时间 = ?"),
                      {earlier, earlier, earlier});
        SongHuoDanList w;
        w.grid()->setCurrentRow(2);   // SH-002 已打印
        PiLiangCL cl(&w);
        QVERIFY(cl.ssOption(batchscope::SelectedRows)->isChecked());
        cl.combo1()->setCurrentText(state);
        env.prompt.answer(Prompt::AnswerYes);
        // Stamps hold whole seconds. A click at 10:00:05.700 is stored as 10:00:05, which would
        // seem earlier than the click; one second of slack moves the lower limit to 10:00:04.700.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        cl.pushButton(batchstatecmd::Ok)->click();
        QCOMPARE(env.prompt.shown.size(), 1);

        QCOMPARE(stateOf(env.db(), QStringLiteral("SH-002")), state);
        QCOMPARE(w.grid()->text(2, SongHuoDanList::kStateColumn), state);
        const QSqlRecord stamps = env.db().rows(QStringLiteral("SELECT 签回人, 签回时间, 收款人, 收款时间, 作废人, 作废时间 "
                                                               "FROM T_开单_主信息 WHERE 送货单号 = 'SH-002'")).first();
        // The first pair spells out its type so that the plain braces after it can take the same
        // one. In each run one pair is the new stamp, and the other two must still hold the old
        // values.
        for (const auto& [who, when] : {std::pair{QStringLiteral("签回人"), QStringLiteral("签回时间")},
                                        {QStringLiteral("收款人"), QStringLiteral("收款时间")},
                                        {QStringLiteral("作废人"), QStringLiteral("作废时间")}}) {
            if (who != person) {
                QCOMPARE(stamps.value(who).toString(), QStringLiteral("前任"));
                QCOMPARE(stamps.value(when).toString(), earlier);
                continue;
            }
            QCOMPARE(stamps.value(who).toString(), QStringLiteral("管理员"));
            const QDateTime at = QDateTime::fromString(stamps.value(when).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(at.isValid() && at >= before && at <= QDateTime::currentDateTime(),
                     qPrintable(stamps.value(when).toString()));
        }
        // The other notes keep their state and stamps.
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM T_开单_主信息 WHERE 送货单号 <> 'SH-002' AND "
                                                "(签回时间 <> ? OR 收款时间 <> ? OR 作废时间 <> ?)"),
                                 {earlier, earlier, earlier}).toInt(), 0);
        QCOMPARE(stateOf(env.db(), QStringLiteral("SH-001")), QStringLiteral("未打印"));
    }

    // A note in the middle of the batch refuses the state (or its stamp):
    // the notes changed before it are rolled back, and the message leads
    // with the system's error, then names the note and says none changed.
    void bulkChangeIsAllOrNone_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("refusedColumn");
        QTest::addColumn<QString>("procedure");
        // A plain 已打印 writes no stamp, so this row fails on the state itself. The second row lets
        // the state through and fails on the stamp, and the procedure name in the message tells
        // the two apart.
        QTest::newRow("state refused") << "已打印" << "单据状态" << "up_ZhuangTai";
        QTest::newRow("stamp refused") << "已作废" << "作废人" << "up_cz";
    }
    void bulkChangeIsAllOrNone()
    {
        QFETCH(QString, state);
        QFETCH(QString, refusedColumn);
        QFETCH(QString, procedure);
        test::TestEnv env;
        seed(env.db());
        // UPDATE OF fires when the named column is assigned, even if its value stays the same, so
        // SH-002 is refused although it already is 已打印. It is third in the list, so SH-004 and
        // SH-003 have been changed by then and must be undone.
        env.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF %1 ON T_开单_主信息 "
                                     "WHEN NEW.送货单号 = 'SH-002' BEGIN SELECT RAISE(ABORT, '锁定'); END")
                          .arg(refusedColumn));
        // Folds the state and the three stamp names of each note into one string, so a single
        // comparison covers the table. ifnull is needed because joining with NULL would make the
        // whole string NULL.
        const auto notes = [&env] {
            QStringList out;
            for (const QSqlRecord& r : env.db().rows(QStringLiteral(
                     "SELECT 送货单号 || '/' || ifnull(单据状态, '') || '/' || ifnull(作废人, '') || '/' || "
                     "ifnull(签回人, '') || '/' || ifnull(收款人, '') FROM T_开单_主信息 ORDER BY 序号")))
                out << r.value(0).toString();
            return out;
        };
        const QStringList before = notes();
        SongHuoDanList w;
        QCOMPARE(column(w, 1), (QStringList{"SH-004", "SH-003", "SH-002", "SH-001"})); // 送货单号, in the order changed
        // Called directly and not through the bulk window, so no question is asked and the error
        // is the only prompt.
        QVERIFY(!w.pl_up_zt(state));
        QCOMPARE(notes(), before);
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.last()->icon, Prompt::Critical);
        const QString text = env.prompt.last()->text;
        QVERIFY2(text.startsWith(QStringLiteral("出错:SongHuoDan2.frm，过程：%1,").arg(procedure)) &&
                     text.contains(QStringLiteral("锁定")) &&
                     text.endsWith(QStringLiteral("\r\n送货单SH-002未能改为[%1]，所有单据均未更改。").arg(state)),
                 qPrintable(text));
        // The grid must keep the old states as well; showing a change that was rolled back would
        // mislead the user.
        QCOMPARE(column(w, SongHuoDanList::kStateColumn), (QStringList{"已收款", "已签回", "已打印", "未打印"}));
    }

    // "All listed notes" are the whole result, not the rows read so far: a
    // list whose reading stops part-way changes no note and says why.
    void bulkChangeRefusesAListReadPartWay()
    {
        test::TestEnv env;
        seed(env.db());
        SongHuoDanList w;
        // Set before the query is loaded, so that only its first two rows are read at once.
        w.grid()->gridModel()->setBlockSize(2);
        // The oldest note's quantity cannot be read (an integer overflow
        // while the rows are stepped through, newest first).
        QVERIFY(w.loadData({QStringLiteral("SELECT 序号, 送货单号, 送货日期, 客户名称, %1 AS 数量, 金额, "
                                           "制单时间 AS 制单日期, 单据状态 FROM T_开单_主信息 ORDER BY 序号 DESC")
                                .arg(test::unreadableAt(QStringLiteral("序号"), 1, QStringLiteral("数量"))),
                            {}}));
        // This query includes the void note, so it has five rows. The first block holds SH-005 and
        // SH-004, and the unreadable row comes last, which is why loading succeeded and the error
        // appears only when the rest is read.
        QCOMPARE(w.grid()->rowCount(), 2);
        const auto states = [&env] {
            QStringList out;
            for (const QSqlRecord& r : env.db().rows(QStringLiteral(
                     "SELECT 单据状态 || '/' || ifnull(作废人, '') FROM T_开单_主信息 ORDER BY 序号")))
                out << r.value(0).toString();
            return out;
        };
        const QStringList before = states();
        QVERIFY(!w.pl_up_zt(QStringLiteral("已作废")));
        QCOMPARE(states(), before);
        QCOMPARE(env.prompt.shown.size(), 1);
        const QString text = env.prompt.shown.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("出错:SongHuoDanList.frm，过程：pl_up_zt,单据列表没有读完（")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("integer overflow")), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("没有改变任何单据的状态。")));
        QCOMPARE(env.prompt.shown.first().icon, Prompt::Critical);
    }

    // Opened from the list's button, the window starts on 未打印 and the
    // current row; a declined question keeps it open.
    void bulkWindowFromTheListButton()
    {
        test::TestEnv env;
        seed(env.db());
        SongHuoDanList w;
        // Registers the list on the stack as the instance, so that code asking the registry for
        // the list reaches this one and not a second window.
        windows().add(QStringLiteral("SongHuoDanList"), [&w](QWidget*, const QVariantMap&) { return &w; });
        windows().get(QStringLiteral("SongHuoDanList"));
        w.grid()->setCurrentRow(1);   // SH-003 已签回
        // The answers are used in the order they are queued: the first Ok is declined and the
        // second confirmed.
        env.prompt.answer(Prompt::AnswerNo);
        env.prompt.answer(Prompt::AnswerYes);
        bool stayedOpen = false;
        // Must be set up before the click on Batch, because that click returns only after the
        // modal window has closed; everything done inside the window has to happen in this
        // callback.
        test::onNextModal([&](QDialog* d) {
            auto* cl = qobject_cast<PiLiangCL*>(d);
            QVERIFY(cl);
            QCOMPARE(cl->combo1()->currentText(), QStringLiteral("未打印"));
            QVERIFY(cl->ssOption(batchscope::SelectedRows)->isChecked());
            cl->pushButton(batchstatecmd::Ok)->click();
            // Recorded here and checked after the dialog is gone, since its visibility can only be
            // seen between the two clicks.
            stayedOpen = cl->isVisible();
            cl->pushButton(batchstatecmd::Ok)->click();
        });
        w.command1(notelistcmd::Batch)->click();
        QVERIFY(stayedOpen);
        QCOMPARE(env.prompt.shown.size(), 2);
        QCOMPARE(env.prompt.shown.at(0).text, QStringLiteral("确定要把表格中所选的单据，改成[未打印]状态吗？"));
        QCOMPARE(stateOf(env.db(), QStringLiteral("SH-003")), QStringLiteral("未打印"));
        QCOMPARE(stateOf(env.db(), QStringLiteral("SH-004")), QStringLiteral("已收款"));
        // SH-003 was blue as 已签回 and turns black with its new state.
        QCOMPARE(w.grid()->gridModel()->rowTextColor(1), QColor(Qt::black));
        // 未打印 leaves the earlier stamps (none here) and writes none.
        QVERIFY(env.db().scalar(QStringLiteral("SELECT 签回人 FROM T_开单_主信息 WHERE 送货单号 = 'SH-003'")).isNull());
        // Done before w goes out of scope: the registry lives on after this test and would
        // otherwise keep a pointer to a destroyed list.
        windows().remove(QStringLiteral("SongHuoDanList"));   // the instance is w itself
    }

    void exportWritesTheListedRows()
    {
        test::TestEnv env;
        seed(env.db());
        SongHuoDanList w;
        const QString file = env.path(QStringLiteral("list.xlsx"));
        // Stands for the user's choice in the save dialog, so it has to be queued before Export is
        // pressed.
        env.prompt.answerFile(file);
        w.command1(notelistcmd::Export)->click();
        QVERIFY(QFileInfo(file).size() > 0);
        QCOMPARE(env.prompt.last()->text, exportDoneText(file));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TstNoteList)
#include "tst_notelist.moc"
