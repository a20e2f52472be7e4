// The note's road through the entry window: save with rights and checks,
// reload, browse, find, state actions, printing and the close question; and,
// typed through real key events, a note stored exactly as the window shows it.
#include "TestEnv.h"

#include "notes/NotePrintJob.h"
#include "entry/SongHuoDan2.h"
#include "entry/PriceRule.h"
#include "platform/report/Report.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Gbk.h"
#include "platform/text/StorableText.h"
#include "services/Log.h"
#include "services/MainModule.h"
#include "services/Permission.h"
#include "services/StateStamps.h"
#include "services/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"
#include "entry/EntryWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace orl;

namespace {

// The expected texts are compared with what the window shows, so a change of wording there has to
// be made here too. One test needs this text to come first, when 约5 is typed as a cost; another
// needs it to stay away, when the same 约5 is typed over a hidden column.
const QString kNotANumber = QStringLiteral("输入错误，只能输入数字，请重新输入");
// Compared as a whole, line breaks included. For a refused 保存 the text 操作失败 follows it; on the
// print, close and browse roads it stands as the last message.
const QString kRefusal = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");

// The one value of the query as an int. A result that does not convert reads as 0, so a check for
// 0 is worth more beside another check that shows the table was reached.
int count(Database& db, const QString& sql, const Params& p = {})
{
    return db.scalar(sql, p).toInt();
}

// Takes one right from operator 2, whatever the test's own operator is. The refusal therefore
// bites only once mainState().strYongHuID is "2"; operator "1" keeps the right although the row is
// there.
void deny(Database& db, const QString& module, const QString& right)
{
    // The module number is looked up by the pair of module and right, so both must be spelled as
    // in the database. On an empty number QVERIFY records the failure and leaves this helper, not
    // the calling test.
    const QString number = getMoKuaiBianHao(db, module, right);
    QVERIFY(!number.isEmpty());
    db.exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (2, ?, '0')"), {number.toInt()});
}

// The setting of one test: its own environment and database, the logged-in operator and the entry
// window. env is the first member, so it is destroyed after the destructor body has unloaded the
// window, which can still reach the database while it goes.
struct Fixture {
    test::TestEnv env;
    SongHuoDan2* w = nullptr;
    // mainState() is shared by the whole process, so the operator is set anew for each fixture; a
    // test that switched to operator "2" does not pass that on to the next one. The name 张三 is
    // what the 签回人 and 收款人 stamps are later compared with.
    Fixture()
    {
        mainState().strYongHuID = QStringLiteral("1");
        mainState().strYongHuMing = QStringLiteral("张三");
        mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
    }
    // The print redirect and the window registry outlive the fixture. Without these two calls the
    // next test would print into this test's folder and could be handed a window that still holds
    // this note.
    ~Fixture()
    {
        report::Report::setPrintRedirect(QString());
        windows().unload(QStringLiteral("SongHuoDan2"));
    }
    Database& db() { return env.db(); }
    // Gets the window by its registry name and keeps it in w. The helpers that type, click or read
    // the number go through w, so they may be called only after open(). After an unload it must be
    // called again, because the old pointer is then stale.
    SongHuoDan2* open()
    {
        w = windows().get<SongHuoDan2>(QStringLiteral("SongHuoDan2"));
        w->show();
        // Real mouse clicks, focus and drawn colours need a window that is on the screen. A window
        // that does not appear in time gives a warning, and the test goes on.
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("the entry window was not exposed");
        return w;
    }
    // Blanks at the edges are cut off here. A test about such blanks must read the box itself, as
    // blankBesideAnEmptyCustomerCode does.
    QString no() const { return w->Text1(notebox::Number)->text().trimmed(); }
    // Puts the whole text into the cell editor at once, in place of what it held. type() is the
    // other way: one key event per character, which also passes through the editor's key handling.
    void cellText(int row, int column, const QString& text)
    {
        w->setCurrentCell(row, column);
        w->Text3()->setText(text);
    }
    // A complete line typed through the editor.
    void line(int row, const QString& code, const QString& name, const QString& qty, const QString& price)
    {
        // Cells are filled from left to right and the amount is left to the window, which works it
        // out from quantity and price: 12 at 3.5 gives 42.00.
        cellText(row, col::ChanPinBianHao, code);
        cellText(row, col::ChanPinMingCheng, name);
        cellText(row, col::DanWei, QStringLiteral("个"));
        cellText(row, col::ShuLiang, qty);
        cellText(row, col::DanJia, price);
        w->setCurrentCell(row, col::BeiZhu); // leaving the line stages it
    }
    // Sets the name alone, as typing would. A customer picked from the customer file, with its
    // code, goes through fillCustomer instead.
    void customer(const QString& name) { w->Text1(notebox::CustomerName)->setText(name); }
    // A saved note of three lines; the window then shows it reloaded.
    QString savedNote(const QString& customerName = QStringLiteral("甲公司"))
    {
        // The figures give round amounts to check against: 12 × 3.5 = 42, 2.5 × 4 = 10 and 100 ×
        // 0.1 = 10, together 62.00.
        customer(customerName);
        line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("12"), QStringLiteral("3.5"));
        line(2, QStringLiteral("P2"), QStringLiteral("螺母"), QStringLiteral("2.5"), QStringLiteral("4"));
        line(3, QStringLiteral("P3"), QStringLiteral("垫片"), QStringLiteral("100"), QStringLiteral("0.1"));
        env.prompt.answer(Prompt::AnswerNo); // do not start a new note
        // Read before the click, so the caller gets the number the note was to be stored under
        // even when the save is refused, as in the 填制单据 row of saveRights.
        const QString number = no();
        w->Command1_Click(notecmd::Save);
        return number;
    }
    // Reads the state from the database and not from the window, so a test can check the stored
    // state and the shown one (Label2) separately.
    QString state(const QString& number)
    {
        return db().scalar(QStringLiteral("select 单据状态 from T_开单_主信息 where 送货单号 = ?"), {number}).toString();
    }

    // ---- typing through real key events ----
    void showCost() { db().exec(QStringLiteral("update DT_表字段 set 列宽 = '900' where 字段名 = '成本价'")); }
    // One key press per character, carrying its text, to the editor.
    void type(const QString& text)
    {
        for (const QChar ch : text) {
            // For ASCII characters Qt's key codes equal the upper-case character: 'p' becomes 'P',
            // which is Qt::Key_P, and '5' is Qt::Key_5. Chinese and full-width characters have no
            // such key, so they are sent with key 0 and count by their text alone.
            const int key = ch.unicode() < 128 ? QChar(ch).toUpper().unicode() : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            // Sent straight to the editor, whichever widget has the focus. sendEvent returns after
            // the event is handled, so the next line sees the result.
            QApplication::sendEvent(w->Text3(), &press);
        }
    }
    // A key without text, for Enter and the arrows. Characters go through type(), as an event made
    // here would insert nothing.
    void press(Qt::Key key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w->Text3(), &e);
    }
    // A line typed cell after cell with Enter, from 产品编号 to the next row.
    void typedLine(int row, const QString& name, const QString& qty, const QString& price)
    {
        // The line depends on where Enter leads from cell to cell. Only the first cell is set by
        // code; a change in the Enter order of the window puts the later texts into the wrong
        // columns.
        w->setCurrentCell(row, col::ChanPinBianHao);
        // The product code follows the row: row 2 gets P2.
        type(QStringLiteral("P") + QString::number(row));
        press(Qt::Key_Return);
        type(name);
        press(Qt::Key_Return); // the product list is empty: Enter moves on
        // This Enter passes over a column that is left blank on the way from the name to the unit.
        press(Qt::Key_Return);
        type(QStringLiteral("个"));
        press(Qt::Key_Return);
        type(qty);
        press(Qt::Key_Return);
        type(price);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
    }
    // Over a cell (a code move, as a click would), then the typed text.
    void retype(int row, int column, const QString& text)
    {
        // Entering a cell selects its text, so the typed text replaces it: 2 becomes 5, not 25. If
        // the cell is already the current one there is no new entry, and a test has to step aside
        // first, as failedStagingStopsTheSave does.
        w->setCurrentCell(row, column);
        type(text);
    }
    // Saves with a real mouse click on the button, unlike the direct calls of Command1_Click. The
    // answer for 是否继续开新单 must be queued before the click, since the question comes up inside it;
    // the default stays with the saved note.
    void clickSave(Prompt::Answer newNote = Prompt::AnswerNo)
    {
        env.prompt.answer(newNote);
        QTest::mouseClick(w->Command1(notecmd::Save), Qt::LeftButton);
    }
    // Message boxes only. Input questions, such as the one for the number to find, are recorded by
    // the same prompt under another kind and would upset an exact comparison.
    QStringList messages() const { return env.prompt.texts(QStringLiteral("message")); }
    // Looks up the note by the number now in the window. After a Yes to a new note that is already
    // the next number, so this belongs before the move. With T_开单_明细 it gives one value, and is
    // used there for notes of a single line.
    double stored(const QString& column, const QString& table = QStringLiteral("T_开单_主信息"))
    {
        // Column and table names cannot be bound as parameters, so they are put into the text; the
        // number is bound. Null and 0 both come back as 0.0.
        return db().scalar(QStringLiteral("select %1 from %2 where 送货单号 = ?").arg(column, table), {no()}).toDouble();
    }
    // A save that finds line 1 not staged as shown: refused, nothing stored.
    void saveRefusedForUnstagedFirstLine()
    {
        // Earlier messages are dropped first, because the comparison below is on the complete
        // list: the reason, then 操作失败.
        env.prompt.clear();
        clickSave();
        QCOMPARE(messages(), (QStringList{QStringLiteral("第1行的明细没有暂存成功，请改正该行后再保存。"),
                                          QStringLiteral("操作失败")}));
        // These counts cover the whole table, so the helper fits only a test that has not stored a
        // note before.
        QCOMPARE(headers(), 0);
        QCOMPARE(lines(), 0);
    }
    // Customer prices (产品单价 = 2) for product A1 螺栓 (2.5): 3 for K1, 4
    // for K2; a customer 甲公司 for each of codes.
    void customerPrices(const QStringList& codes)
    {
        // The figures are all different, so the price in a cell tells where it came from: 3.00 is
        // the price of K1, 4.00 that of K2, 2.50 the product's own, and 0.00 means that no price
        // was found.
        test::setSetting(db(), QStringLiteral("产品单价"), QStringLiteral("2"));
        db().exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 拼音码, 产品名称, 单位, 单价, 成本价, 状态) "
                                 "VALUES ('A1', 'LS', '螺栓', '个', 2.5, 1, '有效')"));
        // The special prices hang on the customer code, not on the name, and both rows are written
        // whatever codes holds. K2 therefore has a price even when no customer K2 is in the file.
        db().exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('A1', 'K1', '3')"));
        db().exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('A1', 'K2', '4')"));
        // All these customers share one name: {"K1", "K2"} makes two rows that only the code tells
        // apart, and an empty list makes none.
        for (const QString& c : codes)
            db().exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 客户编码) VALUES ('甲公司', ?)"), {c});
    }
    // A product picked through the product picker on a row, as its pick
    // arrives: with the customer the window showed when it opened.
    void pick(int row, const QString& code)
    {
        // The picker hands over a product by its 序号, so the readable code is turned into that key
        // first.
        const qint64 key =
            db().scalar(QStringLiteral("select 序号 from DT_产品档案 where 产品编号 = ?"), {code}).toLongLong();
        const std::optional<ProductRecord> p = entrylists::product(db(), key);
        // Must stand before the next line: reading *p of an empty optional is undefined.
        QVERIFY(p);
        // The row goes along as an argument, so the picked product belongs to that row. The
        // customer is read from the boxes now, which stands for a picker opened at this moment.
        w->ChanPin_Pick(*p, row, w->Text1(notebox::CustomerCode)->text(), w->Text1(notebox::CustomerName)->text());
    }
    // Every stored header and line, column by column (the state apart, which
    // a print moves on), to compare before and after.
    QStringList storedNotes()
    {
        // Builds one text per row, such as 数量=double:12, so that two lists can be compared with
        // one QCOMPARE. Name, type and value are all in it: a number rewritten as text shows up,
        // and so does a Null that became an empty text.
        QStringList out;
        // The order by 序号 keeps the rows in the same places in both lists. Without it an unchanged
        // table could compare as different.
        for (const QString& sql : {QStringLiteral("select * from T_开单_主信息 order by 序号"),
                                   QStringLiteral("select * from T_开单_明细 order by 序号")}) {
            for (const QSqlRecord& r : db().rows(sql)) {
                QStringList fields;
                for (int i = 0; i < r.count(); ++i)
                    if (r.fieldName(i) != QStringLiteral("单据状态"))
                        fields << r.fieldName(i) + QLatin1Char('=')
                            + (r.value(i).isNull() ? QStringLiteral("Null")
                                                   : QString::fromLatin1(r.value(i).typeName()) + QLatin1Char(':')
                                       + r.value(i).toString());
                out << fields.join(QLatin1Char('|'));
            }
        }
        return out;
    }
    // Counts the headers of every note in the table, not just the one shown. A test with several
    // notes has to expect all of them.
    int headers() { return count(db(), QStringLiteral("select count(*) from T_开单_主信息")); }
    int lines() { return count(db(), QStringLiteral("select count(*) from T_开单_明细")); }
};

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name, which runs once per row, each time with a Fixture of its
// own; nothing stored in one row is seen by the next.
class TestNoteRoad : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the tests. The windows are asked for by name from the registry, so
    // Fixture::open() and the lookup of the note list's road depend on this registration.
    void initTestCase() { registerMasterDataWindows(windows()); registerEntryWindows(windows()); }
    void saveRights_data();
    void saveRights();
    void checksPointAtTheProblem();
    void saveReloadsExactlyTheSavedLines();
    void saveAndStartANewNote();
    void browsingInCreationOrder();
    void stateActionsWriteStampsAndShowThem();
    void printingMovesUnprintedToPrinted();
    void cancelledFormatChoicePrintsNothing();
    void closeAsksAboutStagedLines();
    void findAsksAboutStagedLines();
    void leftoverStagedLinesAreNotSavedUnseen();
    void brokenStagingTableKeepsTheWindow_data();
    void brokenStagingTableKeepsTheWindow();
    void failedHeaderQueryLoadsNoLines();
    void failedBrowseFindAndLineQueriesAreShown_data();
    void failedBrowseFindAndLineQueriesAreShown();
    // Typed through real key events, a note is stored as the window shows
    // it, or refused with nothing stored.
    void costIsANumberBeforeItIsStored_data();
    void costIsANumberBeforeItIsStored();
    void failedStagingStopsTheSave();
    void pastedHalfPairIsRefused();
    void hiddenColumnsTakeNoTyping_data();
    void hiddenColumnsTakeNoTyping();
    void browseThatSavesButCannotMove_data();
    void browseThatSavesButCannotMove();
    void printNeedsAStoredNote_data();
    void printNeedsAStoredNote();
    void fixedNumberRuleNeedsTheNumberEdited();
    void blankBesideAnEmptyCustomerCode_data();
    void blankBesideAnEmptyCustomerCode();
    void totalQuantityIsTheDeliveredSum();
    void headerHoldsTheExactSumOfItsLines();
    void fullWidthAndBlankFiguresAreReadPlain_data();
    void fullWidthAndBlankFiguresAreReadPlain();
    void storedNoteKnowsItsCustomer_data();
    void storedNoteKnowsItsCustomer();
    void noteKeepsThePickedCustomer_data();
    void noteKeepsThePickedCustomer();
    void deniedRightStoresNothing_data();
    void deniedRightStoresNothing();
    void saveErrorsAreShownOnceTheTransactionHasEnded_data();
    void saveErrorsAreShownOnceTheTransactionHasEnded();
};

// newSaved is what a first save may do, changeSaved what a second save of the same note may do. A
// row with newSaved false ends after the first, so its changeSaved is not reached.
void TestNoteRoad::saveRights_data()
{
    QTest::addColumn<QString>("operatorId");
    QTest::addColumn<QString>("deniedModule");
    QTest::addColumn<QString>("deniedRight");
    QTest::addColumn<bool>("newSaved");
    QTest::addColumn<bool>("changeSaved");
    // deny() runs for this row too, but its entry is for operator 2; operator 1 saves all the
    // same.
    QTest::newRow("administrator") << "1" << "送货开单" << "填制单据" << true << true;
    QTest::newRow("no 填制单据") << "2" << "送货开单" << "填制单据" << false << false;
    QTest::newRow("no 修改单据") << "2" << "送货单列表" << "修改单据" << true << false;
}

// Saves a new note, then changes its header and saves once more, since the two saves ask for
// different rights: 填制单据 for the first and 修改单据 in addition for the second.
void TestNoteRoad::saveRights()
{
    QFETCH(QString, operatorId);
    QFETCH(QString, deniedModule);
    QFETCH(QString, deniedRight);
    QFETCH(bool, newSaved);
    QFETCH(bool, changeSaved);
    Fixture f;
    deny(f.db(), deniedModule, deniedRight);
    // Comes after the fixture, whose constructor sets operator 1, and before the window is opened.
    mainState().strYongHuID = operatorId;
    SongHuoDan2* w = f.open();
    const QString number = f.savedNote();
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_主信息")), newSaved ? 1 : 0);
    if (!newSaved) {
        QCOMPARE(f.env.prompt.texts().last(), kRefusal);
        // A refused save leaves the three lines in the staging table, so the operator's typing is
        // still there.
        QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细_temp")), 3); // nothing lost
        return;
    }
    QCOMPARE(f.state(number), zhuangtai::WeiDaYin);

    // Change the stored note's header and save again.
    w->Text1(notebox::Remark)->setText(QStringLiteral("改过的备注"));
    f.env.prompt.clear();
    f.env.prompt.answer(Prompt::AnswerNo);
    w->Command1_Click(notecmd::Save);
    const QString remark =
        f.db().scalar(QStringLiteral("select 备注 from T_开单_主信息 where 送货单号 = ?"), {number}).toString();
    // Compares two truths: the new remark must be stored when the change is allowed, and must not
    // be when it is denied. One line covers both kinds of row.
    QCOMPARE(remark == QStringLiteral("改过的备注"), changeSaved);
    if (!changeSaved)
        QCOMPARE(f.env.prompt.texts(), (QStringList{kRefusal, QStringLiteral("操作失败")}));
    // Saving a change does not move the state, whether it was allowed or refused.
    QCOMPARE(f.state(number), zhuangtai::WeiDaYin);
}

// Two checks of the save, one after the other: a missing customer colours its box, and an
// incomplete line moves the cursor to the empty cell. Neither may store a header.
void TestNoteRoad::checksPointAtTheProblem()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    // The line is complete, so the missing customer name is the one thing the save can complain
    // about.
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("2"));
    w->Command1_Click(notecmd::Save);
    QCOMPARE(f.env.prompt.texts().last(), QStringLiteral("请填写客户名称!"));
    // Green as drawn, and white again once the box loses the focus.
    QLineEdit* name = w->Text1(notebox::CustomerName);
    // Takes a pixel of the box as it is really drawn, so a colour set on the box but hidden by a
    // style would be noticed. The name is still empty at both checks, so no typed character covers
    // the point.
    const auto background = [name] { return name->grab().toImage().pixelColor(name->width() / 3, name->height() / 2); };
    QCOMPARE(background(), QColor(0, 255, 0));
    // The event is sent by hand, so the box sees the loss of focus without another widget having
    // to take it.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(name, &out);
    QCOMPARE(background(), QColor(Qt::white));

    f.customer(QStringLiteral("甲公司"));
    f.cellText(2, col::ChanPinMingCheng, QStringLiteral("没有单位"));
    // Row 2 gets its name directly in the grid as well, and the move to row 1 leaves it with a
    // name and nothing else. That makes it a line the save has to look at, not an empty row to
    // pass over.
    w->setTextMatrix(2, col::ChanPinMingCheng, QStringLiteral("没有单位"));
    w->setCurrentCell(1, col::BeiZhu);
    w->Command1_Click(notecmd::Save);
    QCOMPARE(f.env.prompt.texts().last(), QStringLiteral("第2行,第1列不能为空"));
    // The cursor must stand on the cell the message names: 第2行,第1列 is Row 2, Col 1.
    QCOMPARE(w->Row(), 2);
    QCOMPARE(w->Col(), 1);
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_主信息")), 0);
}

// Follows one save from the staging table to the stored note and back into the window: the lines
// close up, the totals and buttons match the new state, and nothing stays staged.
void TestNoteRoad::saveReloadsExactlyTheSavedLines()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    f.customer(QStringLiteral("甲公司"));
    // Lines with gaps between them: the reload shows them one after another.
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("12"), QStringLiteral("3.5"));
    f.line(3, QStringLiteral("P2"), QStringLiteral("螺母"), QStringLiteral("2.5"), QStringLiteral("4"));
    f.line(5, QStringLiteral("P3"), QStringLiteral("垫片"), QStringLiteral("100"), QStringLiteral("0.1"));
    const QString number = f.no();
    f.env.prompt.answer(Prompt::AnswerNo);
    w->Command1_Click(notecmd::Save);
    QCOMPARE(f.env.prompt.texts().last(), QStringLiteral("单据保存成功，是否继续开新单？"));

    QCOMPARE(w->loadedNumber(), number);
    QCOMPARE(w->Text1(notebox::Number)->text(), number);
    QVERIFY(w->storedNote());
    QStringList names;
    for (int r = 1; r <= 5; ++r)
        names << w->TextMatrix(r, col::ChanPinMingCheng);
    QCOMPARE(names, (QStringList{"螺丝", "螺母", "垫片", "", ""}));
    // A line loaded from the database carries its own 序号, which is above 0. Later saves find the
    // stored row by this key.
    QVERIFY(w->TextMatrix(1, col::XuHao).toLongLong() > 0);
    QCOMPARE(w->cellValue(2, col::ShuLiang), QStringLiteral("2.5"));
    // 12 × 3.5 + 2.5 × 4 + 100 × 0.1 = 42 + 10 + 10 = 62.00; the stored 金额 below must be the same
    // 62.
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("62.00"));
    QCOMPARE(w->Label2()->text(), zhuangtai::WeiDaYin);
    QVERIFY(w->Frame4()->isVisibleTo(w));
    // An unprinted note can be signed back at once. Payment is shown but disabled until then, and
    // the undo of a sign-back is hidden.
    QVERIFY(w->Command1(notecmd::SignBack)->isVisibleTo(w) && w->Command1(notecmd::SignBack)->isEnabled());
    QVERIFY(w->Command1(notecmd::CollectPayment)->isVisibleTo(w) && !w->Command1(notecmd::CollectPayment)->isEnabled());
    QVERIFY(!w->Command1(notecmd::UndoSignBack)->isVisibleTo(w));
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细_temp")), 0);
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细 where 送货单号 = ?"), {number}), 3);
    QCOMPARE(f.db().scalar(QStringLiteral("select 金额 from T_开单_主信息")).toDouble(), 62.0);
}

// After a Yes the window holds a blank note with another number. The second half then types the
// number of the stored note into that new one, which the save must refuse.
void TestNoteRoad::saveAndStartANewNote()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    f.customer(QStringLiteral("甲公司"));
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    const QString first = f.no();
    f.env.prompt.answer(Prompt::AnswerYes);
    w->Command1_Click(notecmd::Save);
    QVERIFY(f.no() != first);
    QVERIFY(!w->storedNote());
    QVERIFY(w->TextMatrix(1, col::ChanPinMingCheng).isEmpty());
    QVERIFY(w->Text1(notebox::CustomerName)->text().isEmpty());

    // A new note typed to the number of a stored one is not merged into it.
    f.customer(QStringLiteral("乙公司"));
    f.line(1, QStringLiteral("P9"), QStringLiteral("别的"), QStringLiteral("5"), QStringLiteral("5"));
    // The line was staged while the note still had its own number. The last check finds it under
    // the typed number, so staged lines follow an edit of the number.
    w->Text1(notebox::Number)->setText(first);
    f.env.prompt.clear();
    w->Command1_Click(notecmd::Save);
    QVERIFY(f.env.prompt.texts().first().contains(first));
    QCOMPARE(f.env.prompt.texts().last(), QStringLiteral("操作失败"));
    // Still the one line of the first note: the refused note added none and replaced none.
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细 where 送货单号 = ?"), {first}), 1);
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细_temp where 送货单号 = ?"), {first}), 1);
}

// Walks to both ends of the stored notes and tries what happens there, then leaves a note that has
// staged lines. Order here means the order the rows were created in, not the order of the numbers.
void TestNoteRoad::browsingInCreationOrder()
{
    Fixture f;
    // Created as B-1, A-2, C-3, so the two orders differ: back from C-3 the next stop is A-2,
    // while sorting by number would give B-1.
    for (const char* no : {"B-1", "A-2", "C-3"})
        f.db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 单据状态, 数量, 金额) values (?, ?, '未打印', 1, 1)"),
                    {QString::fromUtf8(no), QStringLiteral("客户") + QString::fromUtf8(no)});
    SongHuoDan2* w = f.open();
    w->Command1_Click(notecmd::Previous); // from a new note: the newest
    QCOMPARE(f.no(), QStringLiteral("C-3"));
    QCOMPARE(w->Text1(notebox::CustomerName)->text(), QStringLiteral("客户C-3"));
    w->Command1_Click(notecmd::Previous);
    QCOMPARE(f.no(), QStringLiteral("A-2"));
    w->Command1_Click(notecmd::Previous);
    QCOMPARE(f.no(), QStringLiteral("B-1"));
    f.env.prompt.clear();
    w->Command1_Click(notecmd::Previous);
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("目前已经是第一条单据了！")});
    // At the first note the window says so and stays where it is.
    QCOMPARE(f.no(), QStringLiteral("B-1"));

    w->Command1_Click(notecmd::Next);
    QCOMPARE(f.no(), QStringLiteral("A-2"));
    w->Command1_Click(notecmd::Next);
    f.env.prompt.clear();
    f.env.prompt.answer(Prompt::AnswerNo);
    // Behind the last note there is a question. No stays on C-3, Yes further down opens a new
    // note.
    w->Command1_Click(notecmd::Next);
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("已经是最后一条单据了！\r\n\r\n是否要开一票新单据？")});
    QCOMPARE(f.no(), QStringLiteral("C-3"));
    f.env.prompt.answer(Prompt::AnswerYes);
    w->Command1_Click(notecmd::Next);
    QVERIFY(!w->storedNote());
    QVERIFY(f.no() != QStringLiteral("C-3"));

    // Leaving a note with staged lines asks first; Cancel stays.
    w->Command1_Click(notecmd::Previous);
    // The notes were inserted without lines, so this staged line is the only change the question
    // can be about.
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    f.env.prompt.clear();
    f.env.prompt.answer(Prompt::AnswerCancel);
    w->Command1_Click(notecmd::Previous);
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("是否保存数据？")});
    QCOMPARE(f.no(), QStringLiteral("C-3"));
    f.env.prompt.answer(Prompt::AnswerNo);
    w->Command1_Click(notecmd::Previous);
    QCOMPARE(f.no(), QStringLiteral("A-2"));
    // No throws the staged lines away, and the move to A-2 then takes place.
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细_temp")), 0);
}

// Takes one note through 未打印, 已签回, 已收款, back to 已签回, then 已打印, 已作废 and 未打印. The undo steps lead to
// fixed states and not to the one before: 反签 gives 已打印 for a note that was never printed. Each
// action asks first, so each click needs an answer queued before it.
void TestNoteRoad::stateActionsWriteStampsAndShowThem()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    const QString number = f.savedNote();

    f.env.prompt.answer(Prompt::AnswerNo);
    w->Command1_Click(notecmd::SignBack);
    // No at the question leaves the stored state alone.
    QCOMPARE(f.state(number), zhuangtai::WeiDaYin);

    f.env.prompt.clear();
    f.env.prompt.answer(Prompt::AnswerYes);
    w->Command1_Click(notecmd::SignBack); // 签回
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("确定要签回当前此单吗？")});
    QCOMPARE(f.state(number), zhuangtai::YiQianHui);
    // The stamp takes the operator's name from mainState(), which the fixture set.
    QCOMPARE(f.db().scalar(QStringLiteral("select 签回人 from T_开单_主信息")).toString(), QStringLiteral("张三"));
    QCOMPARE(w->Label2()->text(), zhuangtai::YiQianHui);
    QCOMPARE(w->Text1(notebox::SignedBackBy)->text(), QStringLiteral("张三"));
    QVERIFY(w->frmeqh()->isVisibleTo(w));
    QVERIFY(w->Command1(notecmd::UndoSignBack)->isVisibleTo(w) && w->Command1(notecmd::UndoSignBack)->isEnabled());
    // A note that is signed back shows 作废 but does not allow it; the sign-back has to be undone
    // first, as happens below.
    QVERIFY(w->Command1(notecmd::Void)->isVisibleTo(w) && !w->Command1(notecmd::Void)->isEnabled());
    QVERIFY(w->Command1(notecmd::CollectPayment)->isEnabled());

    f.env.prompt.answer(Prompt::AnswerYes);
    w->Command1_Click(notecmd::CollectPayment); // 收款
    QCOMPARE(f.state(number), zhuangtai::YiShouKuan);
    QVERIFY(w->frmesk()->isVisibleTo(w) && w->frmeqh()->isVisibleTo(w));
    QVERIFY(w->Command1(notecmd::UndoPayment)->isVisibleTo(w) && w->Command1(notecmd::UndoPayment)->isEnabled());

    f.env.prompt.answer(Prompt::AnswerYes);
    w->Command1_Click(notecmd::UndoPayment); // 反收款 keeps the 收款 stamp in the row
    QCOMPARE(f.state(number), zhuangtai::YiQianHui);
    QCOMPARE(f.db().scalar(QStringLiteral("select 收款人 from T_开单_主信息")).toString(), QStringLiteral("张三"));
    // The payment frame follows the state, not the stamp: 收款人 is still filled in the row, and the
    // frame is gone.
    QVERIFY(!w->frmesk()->isVisibleTo(w));

    f.env.prompt.answer(Prompt::AnswerYes);
    w->Command1_Click(notecmd::UndoSignBack); // 反签
    QCOMPARE(f.state(number), zhuangtai::YiDaYin);
    f.env.prompt.answer(Prompt::AnswerYes);
    w->Command1_Click(notecmd::Void); // 作废
    QCOMPARE(f.state(number), zhuangtai::YiZuoFei);
    QVERIFY(w->frmezf()->isVisibleTo(w));
    QVERIFY(w->Command1(notecmd::UndoVoid)->isEnabled());
    f.env.prompt.answer(Prompt::AnswerYes);
    w->Command1_Click(notecmd::UndoVoid); // 弃废
    QCOMPARE(f.state(number), zhuangtai::WeiDaYin);
    QCOMPARE(w->Label2()->text(), zhuangtai::WeiDaYin);
}

// Printing moves 未打印 on to 已打印 but must not pull a later state back, so the same note is printed
// twice from different states.
void TestNoteRoad::printingMovesUnprintedToPrinted()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    const QString pdf = f.env.path(QStringLiteral("printed.pdf"));
    // Printing goes to this file from now on, so no printer is needed and the existence of the
    // file shows that something was printed.
    report::Report::setPrintRedirect(pdf);
    const QString number = f.savedNote();
    w->PushButton_Click(noteprintcmd::Print);
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(f.state(number), zhuangtai::YiDaYin);
    QCOMPARE(w->Label2()->text(), zhuangtai::YiDaYin);
    QVERIFY(w->printJob());
    QCOMPARE(w->printJob()->danHao(), number);

    // A note signed back keeps its state when printed.
    setNoteState(f.db(), zhuangtai::YiQianHui, number);
    // The first print left this file behind. Without removing it the check below would pass even
    // if the second print did nothing.
    QFile::remove(pdf);
    w->PushButton_Click(noteprintcmd::Print);
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(f.state(number), zhuangtai::YiQianHui);
}

// A print first saves the staged lines, then asks for a format when none is the default.
// Cancelling that choice must keep the save and leave the state at 未打印.
void TestNoteRoad::cancelledFormatChoicePrintsNothing()
{
    Fixture f;
    // Without a default format the print has to open the choice dialog, which is the step this
    // test cancels.
    f.db().exec(QStringLiteral("update DT_打印格式 set 默认 = null"));
    SongHuoDan2* w = f.open();
    const QString pdf = f.env.path(QStringLiteral("never.pdf"));
    report::Report::setPrintRedirect(pdf);
    f.customer(QStringLiteral("甲公司"));
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    const QString number = f.no();
    f.env.prompt.answer(Prompt::AnswerYes); // save the staged lines first
    // Has to be armed before the click: the dialog is modal and holds up PushButton_Click until it
    // is closed.
    test::rejectNextModal();
    w->PushButton_Click(noteprintcmd::Print);
    QCOMPARE(f.env.prompt.texts().first(), QStringLiteral("数据已改动，是否保存数据？"));
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(f.state(number), zhuangtai::WeiDaYin); // saved, not printed
    QCOMPARE(w->loadedNumber(), number);
}

// Tries the three answers on one staged line: Cancel stays, Yes tries to save and stays when the
// check fails, No closes and drops the line.
void TestNoteRoad::closeAsksAboutStagedLines()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    f.customer(QStringLiteral("甲公司"));
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    const QString number = f.no();
    f.env.prompt.answer(Prompt::AnswerCancel);
    w->Command1_Click(notecmd::Close);
    QVERIFY(w->isVisible());
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("数据有变动，是否保存数据？")});

    // Esc asks too; a Yes whose check fails keeps the window open.
    f.customer(QString());
    f.env.prompt.answer(Prompt::AnswerYes);
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QCOMPARE(f.env.prompt.texts().last(), QStringLiteral("请填写客户名称!"));

    f.env.prompt.answer(Prompt::AnswerNo);
    w->Command1_Click(notecmd::Close);
    // The window can still be asked after closing, since closing hides it and the registry keeps
    // it until it is unloaded.
    QVERIFY(!w->isVisible());
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细_temp where 送货单号 = ?"), {number}), 0);
    QVERIFY(w->strGeShi.isEmpty());
}

// A find first asks for the number and looks it up; the question about staged lines comes only for
// a number that exists.
void TestNoteRoad::findAsksAboutStagedLines()
{
    Fixture f;
    f.db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 单据状态) values ('OLD-1', '老客户', '已收款')"));
    SongHuoDan2* w = f.open();
    // The blank in front is part of the number looked for, so OLD-1 is not found.
    f.env.prompt.answerInput(QStringLiteral(" OLD-1"));
    w->Button1_Click(notetoolcmd::Find);
    QCOMPARE(f.env.prompt.texts().last(), QStringLiteral("此单号不存在，请重新输入"));

    f.customer(QStringLiteral("甲公司"));
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    f.env.prompt.clear();
    f.env.prompt.answerInput(QStringLiteral("OLD-1"));
    f.env.prompt.answer(Prompt::AnswerCancel);
    w->Button1_Click(notetoolcmd::Find);
    QCOMPARE(f.env.prompt.texts().last(), QStringLiteral("是否保存数据？"));
    // Cancel keeps the new note with its staged line; the input and the answer therefore have to
    // be queued again for the next try.
    QVERIFY(!w->storedNote());

    f.env.prompt.answerInput(QStringLiteral("OLD-1"));
    f.env.prompt.answer(Prompt::AnswerNo);
    w->Button1_Click(notetoolcmd::Find);
    QCOMPARE(f.no(), QStringLiteral("OLD-1"));
    QCOMPARE(w->Label2()->text(), zhuangtai::YiShouKuan);
    QVERIFY(w->Command1(notecmd::UndoPayment)->isEnabled());
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细_temp")), 0);
}

// Staged rows that the operator cannot see must not reach the stored note. They are put into the
// staging table by hand, the note is loaded again, and a save of a header change has to leave its
// three lines as they were.
void TestNoteRoad::leftoverStagedLinesAreNotSavedUnseen()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    const QString number = f.savedNote();
    // The key of the stored 螺丝 line, used for the deletion mark and for the proof at the end that
    // the line is still there.
    const qint64 firstKey = w->TextMatrix(1, col::XuHao).toLongLong();
    QVERIFY(firstKey > 0);
    // What a crash while the note was edited leaves behind: a new line and
    // the deletion mark of a stored one.
    StagingStore staging(f.db());
    GridRow ghost(col::Count);
    ghost[col::ChanPinMingCheng] = QStringLiteral("幽灵");
    ghost[col::ShuLiang] = QStringLiteral("1");
    ghost[col::DanJia] = QStringLiteral("1");
    ghost[col::JinE] = QStringLiteral("1");
    // A line that is not stored yet has a negative key here, unlike the positive keys of loaded
    // lines.
    ghost[col::XuHao] = QStringLiteral("-7");
    staging.stage(ghost, 4, number);
    // With the new line above this makes two staged rows, the number the log entry has to give.
    staging.del_line(firstKey, number);

    // Opened again from the list, the note shows its stored lines only ...
    w->reset();
    w->load_data(number);
    QCOMPARE(w->TextMatrix(1, col::ChanPinMingCheng), QStringLiteral("螺丝"));
    QCOMPARE(w->TextMatrix(4, col::ChanPinMingCheng), QString());
    // ... and a save of a header change writes exactly those.
    w->Text1(notebox::Remark)->setText(QStringLiteral("改过"));
    f.env.prompt.answer(Prompt::AnswerNo);
    w->Command1_Click(notecmd::Save);
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细 where 送货单号 = ?"), {number}), 3);
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细 where 产品名称 = '幽灵'")), 0);
    // Looks for the old key and not just for three lines: a line deleted and written anew would
    // have another 序号.
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细 where 序号 = ?"), {firstKey}), 1);
    QCOMPARE(f.db().scalar(QStringLiteral("select 备注 from T_开单_主信息")).toString(), QStringLiteral("改过"));

    // Dropping the rows is not shown to the operator but must be found in the log, with the number
    // of the note. The log is in GBK, so it is decoded before the search.
    QFile log(logFilePath(QDateTime::currentDateTime()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = fromGbk(log.readAll());
    QVERIFY2(text.contains(number) && text.contains(QStringLiteral("丢弃了2行")), qPrintable(text));
}

// Paths 0 and 1 are this test's own marks for the find and preview buttons; the other values go to
// Command1_Click as they are.
void TestNoteRoad::brokenStagingTableKeepsTheWindow_data()
{
    QTest::addColumn<int>("path");
    // Closing still closes (nothing is dropped): the operator is never shut in.
    QTest::addColumn<bool>("leaves");
    QTest::newRow("关闭") << 18 << true;
    QTest::newRow("前一单") << 20 << false;
    QTest::newRow("后一单") << 21 << false;
    QTest::newRow("查找") << 0 << false;
    QTest::newRow("打印预览") << 1 << false;
}

// When the staging table cannot be read, the window does not know whether something is staged. It
// must say so once and stay on its note, instead of taking the failure for nothing staged; closing
// is the exception.
void TestNoteRoad::brokenStagingTableKeepsTheWindow()
{
    QFETCH(int, path);
    QFETCH(bool, leaves);
    Fixture f;
    f.db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 单据状态) values ('OLD-1', '老客户', '未打印')"));
    SongHuoDan2* w = f.open();
    const QString number = f.no();
    // Renaming takes the table away so that each query on it fails, and lets it come back later
    // with its contents.
    f.db().exec(QStringLiteral("alter table T_开单_明细_temp rename to 暂存_挪走"));
    f.env.prompt.clear();
    // Only the find asks for an input; for the other paths this answer is not used.
    f.env.prompt.answerInput(QStringLiteral("OLD-1"));
    if (path == 0)
        w->Button1_Click(notetoolcmd::Find);
    else if (path == 1)
        w->PushButton_Click(noteprintcmd::Preview);
    else
        w->Command1_Click(path);
    QStringList messages;
    for (const auto& shown : f.env.prompt.shown)
        if (shown.kind == QLatin1String("message"))
            messages << shown.text;
    // One message and not several: the failed check ends the action, so no later step reports the
    // same trouble again.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("出错:SongHuoDan2.frm，过程：check_temp_db,")),
             qPrintable(messages.first()));
    if (leaves) {
        QVERIFY(!w->isVisible());
        return;
    }
    QVERIFY(w->isVisible());
    QCOMPARE(f.no(), number);

    // Once the table is back the window goes on as usual.
    f.db().exec(QStringLiteral("alter table 暂存_挪走 rename to T_开单_明细_temp"));
    f.customer(QStringLiteral("甲公司"));
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("2"));
    // One line staged under the old number shows that the window still works on the same note and
    // can reach the table again.
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细_temp where 送货单号 = ?"), {number}), 1);
    f.env.prompt.answer(Prompt::AnswerNo);
    w->Command1_Click(notecmd::Close);
    QVERIFY(!w->isVisible());
}

// The lines can still be read here, only the header cannot. The window must stop at the header's
// error and not show lines that belong to no visible note.
void TestNoteRoad::failedHeaderQueryLoadsNoLines()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    const QString number = f.savedNote();
    w->reset();
    f.db().exec(QStringLiteral("alter table T_开单_主信息 rename to 主信息_挪走"));
    f.env.prompt.clear();
    w->load_data(number);
    QCOMPARE(f.env.prompt.texts().size(), 1);
    QVERIFY2(f.env.prompt.texts().first().startsWith(QStringLiteral("出错:SongHuoDan2.frm，过程：load_main_xx,")),
             qPrintable(f.env.prompt.texts().first()));
    QCOMPARE(w->TextMatrix(1, col::ChanPinMingCheng), QString());
    QVERIFY(w->Frame4()->isHidden());
    f.db().exec(QStringLiteral("alter table 主信息_挪走 rename to T_开单_主信息"));
}

// The expected messages are beginnings only, since the rest of an error text comes from the
// database. Each row lists them in the order they appear.
void TestNoteRoad::failedBrowseFindAndLineQueriesAreShown_data()
{
    QTest::addColumn<QString>("table"); // taken away before the action
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("messages"); // each as it begins
    const QString header = QStringLiteral("T_开单_主信息");
    QTest::newRow("previous") << header << "previous" << QStringList{"出错:SongHuoDan2.frm，过程：getqyd,"};
    QTest::newRow("next") << header << "next" << QStringList{"出错:SongHuoDan2.frm，过程：gethyd,"};
    // An unanswered find is taken as no such note.
    QTest::newRow("find") << header << "find"
                          << QStringList{"出错:SongHuoDan2.frm，过程：check_dh,", "此单号不存在，请重新输入"};
    QTest::newRow("lines") << "T_开单_明细" << "load" << QStringList{"出错:SongHuoDan2.frm，过程：load_mx_xx,"};
}

// Takes a table away from under a stored note and then browses, finds or loads. Each failure must
// reach the operator as an error and not pass for an empty result.
void TestNoteRoad::failedBrowseFindAndLineQueriesAreShown()
{
    QFETCH(QString, table);
    QFETCH(QString, action);
    QFETCH(QStringList, messages);
    Fixture f;
    SongHuoDan2* w = f.open();
    // Stored before the table goes, so there is a real note the failed query would have found.
    const QString number = f.savedNote();
    f.db().exec(QStringLiteral("alter table %1 rename to 挪走").arg(table));
    f.env.prompt.clear();
    if (action == QLatin1String("previous"))
        w->Command1_Click(notecmd::Previous);
    else if (action == QLatin1String("next"))
        w->Command1_Click(notecmd::Next);
    else if (action == QLatin1String("find")) {
        f.env.prompt.answerInput(number);
        w->Button1_Click(notetoolcmd::Find);
    } else {
        w->reset();
        w->load_data(number);
    }
    const QStringList shown = f.messages();
    QCOMPARE(shown.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(shown.at(i).startsWith(messages.at(i)), qPrintable(shown.at(i)));
    // The first message box is the error itself. The size check above has already ended the test
    // if there was none, so the iterator points at an entry.
    const auto error = std::find_if(f.env.prompt.shown.cbegin(), f.env.prompt.shown.cend(),
                                    [](const ScriptedPrompt::Shown& m) { return m.kind == QLatin1String("message"); });
    QCOMPARE(error->icon, Prompt::Critical);
    f.db().exec(QStringLiteral("alter table 挪走 rename to %1").arg(table));
}

// The two orders take different ways: the wrong cost is either added to a line that is already
// staged, or is there before the line can be staged at all.
void TestNoteRoad::costIsANumberBeforeItIsStored_data()
{
    QTest::addColumn<bool>("costFirst");
    QTest::newRow("cost typed after the line is complete") << false;
    QTest::newRow("cost typed before the line is complete") << true;
}

// A cost that is not a number is reported while typing, stays visible, blocks the save with the
// cell named, and lets the note through once it is corrected.
void TestNoteRoad::costIsANumberBeforeItIsStored()
{
    QFETCH(bool, costFirst);
    Fixture f;
    // Comes before open(), as the column widths are in place when the window is built.
    f.showCost();
    SongHuoDan2* w = f.open();
    w->Text1(notebox::CustomerName)->setText(QStringLiteral("甲公司"));
    if (costFirst)
        f.retype(1, col::ChengBenJia, QStringLiteral("约5"));
    f.typedLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("10"));
    if (!costFirst)
        f.retype(1, col::ChengBenJia, QStringLiteral("约5"));
    // Refused where it is typed, like a unit price.
    QCOMPARE(f.messages().first(), kNotANumber);
    // The refused text is left in the cell for the operator to correct; it is not cleared.
    QCOMPARE(w->TextMatrix(1, col::ChengBenJia), QStringLiteral("约5"));

    f.retype(1, col::ShuLiang, QStringLiteral("5"));
    // 5 × 10 = 50.00. The grid and the total go on working although the cost beside them is wrong,
    // so what is shown can be ahead of what is staged.
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("50.00"));
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("50.00"));
    f.env.prompt.clear();
    f.clickSave();
    QCOMPARE(f.messages(), QStringList{QStringLiteral("第1行,成本价必须为数字")});
    QCOMPARE(w->Col(), int(col::ChengBenJia)); // the cursor waits on it
    QCOMPARE(f.headers(), 0);
    QCOMPARE(f.lines(), 0);

    // Corrected where the cursor stands, the note is stored as shown.
    f.type(QStringLiteral("4.5"));
    f.env.prompt.clear();
    f.clickSave();
    QCOMPARE(f.messages(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});
    QCOMPARE(f.stored(QStringLiteral("数量"), QStringLiteral("T_开单_明细")), 5.0);
    QCOMPARE(f.stored(QStringLiteral("成本价"), QStringLiteral("T_开单_明细")), 4.5);
    QCOMPARE(f.stored(QStringLiteral("金额")), 50.0);
    QCOMPARE(f.lines(), 1);
    // An empty list means that every stored header agrees with the sum of its lines.
    QCOMPARE(test::notesNotMatchingTheirLines(f.db()), QStringList());
}

void TestNoteRoad::failedStagingStopsTheSave()
{
    // A staging write the input check cannot foresee (here the database
    // refuses it) leaves the grid ahead of the staged line.
    Fixture f;
    SongHuoDan2* w = f.open();
    w->Text1(notebox::CustomerName)->setText(QStringLiteral("甲公司"));
    f.typedLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("10"));
    f.typedLine(2, QStringLiteral("螺母"), QStringLiteral("1"), QStringLiteral("3"));
    // The trigger fires on updates of a staged row, so both lines are staged as usual first; only
    // the change of a quantity to 5 is refused.
    f.db().exec(QStringLiteral("create trigger no_five before update on T_开单_明细_temp when new.数量 = 5 "
                               "begin select raise(abort, '写不进去'); end"));
    // From here the grid shows 5 while the staging table still has 2. A save that copied the
    // staged lines would store a quantity nobody sees, which is why it must be refused.
    f.retype(1, col::ShuLiang, QStringLiteral("5"));
    QVERIFY(f.messages().contains(QStringLiteral("输入的数据格式不对。")));
    f.saveRefusedForUnstagedFirstLine();
    QVERIFY(!w->storedNote());

    f.db().exec(QStringLiteral("drop trigger no_five"));
    w->setCurrentCell(1, col::DanJia); // back into 数量, whose text is then selected
    f.retype(1, col::ShuLiang, QStringLiteral("6"));
    f.env.prompt.clear();
    f.clickSave();
    QCOMPARE(f.messages(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});
    QCOMPARE(f.lines(), 2);
    // 6 × 10 + 1 × 3 = 63: the corrected first line and the untouched second one.
    QCOMPARE(f.stored(QStringLiteral("金额")), 63.0);
    QCOMPARE(test::notesNotMatchingTheirLines(f.db()), QStringList());
}

// A pasted text that the database would store changed (half of a surrogate
// pair) stops the save with the field named; nothing of the note is stored.
void TestNoteRoad::pastedHalfPairIsRefused()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    f.customer(QStringLiteral("甲公司"));
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("12"), QStringLiteral("3.5"));
    // A save may also add the customer to the customer file, so that table is counted too: a
    // refused note must not leave a customer behind.
    const int customers = count(f.db(), QStringLiteral("select count(*) from DT_客户档案"));
    // The second half of a surrogate pair without its first half. A QString can hold it, but it is
    // no character and has no valid UTF-8 form.
    const QString pasted = QStringLiteral("南海") + QChar(char16_t(0xDC00)) + QStringLiteral("路");
    QApplication::clipboard()->setText(pasted);
    w->Text1(notebox::Address)->setFocus();
    w->Text1(notebox::Address)->paste();
    // Makes sure the box took the text unchanged; otherwise the refusal below would be about
    // something else.
    QCOMPARE(w->Text1(notebox::Address)->text(), pasted);
    f.env.prompt.clear();
    f.clickSave();
    const QStringList shown = f.messages();
    QVERIFY2(!shown.isEmpty() && shown.first().contains(unstorableTextMessage(QStringLiteral("客户地址"))),
             qPrintable(shown.join(QLatin1Char('\n'))));
    QCOMPARE(shown.last(), QStringLiteral("操作失败"));
    QCOMPARE(f.headers(), 0);
    QCOMPARE(f.lines(), 0);
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from DT_客户档案")), customers);
    QVERIFY(!w->storedNote());
    // The text stays as pasted, so the operator can find the place and correct it.
    QCOMPARE(w->Text1(notebox::Address)->text(), pasted);

    // The same pasted into a cell: its line is not staged, the save refuses it.
    w->Text1(notebox::Address)->setText(QStringLiteral("南海路"));
    f.env.prompt.clear();
    w->setCurrentCell(1, col::GuiGe);
    // Pastes the same clipboard text again, this time into the cell editor. Leaving the cell on
    // the next line is what tries to stage the row.
    w->Text3()->paste();
    w->setCurrentCell(1, col::BeiZhu);
    QVERIFY2(!f.messages().isEmpty() && f.messages().first().contains(unstorableTextMessage(QStringLiteral("规格"))),
             qPrintable(f.messages().join(QLatin1Char('\n'))));
    f.saveRefusedForUnstagedFirstLine();
}

void TestNoteRoad::hiddenColumnsTakeNoTyping_data()
{
    QTest::addColumn<bool>("costShown");
    QTest::addColumn<int>("rightOfRemark"); // where Right from 备注 lands
    QTest::newRow("default columns") << false << int(col::BeiZhu);
    QTest::newRow("成本价 shown") << true << int(col::ChengBenJia);
}

// Typing and the arrow keys must reach shown columns only. What is typed over a hidden one would
// be stored without the operator seeing it, and typing over the key would cut the row off from its
// staged line.
void TestNoteRoad::hiddenColumnsTakeNoTyping()
{
    QFETCH(bool, costShown);
    QFETCH(int, rightOfRemark);
    Fixture f;
    if (costShown)
        f.showCost();
    SongHuoDan2* w = f.open();
    w->Text1(notebox::CustomerName)->setText(QStringLiteral("甲公司"));
    f.typedLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("10"));
    // The key before any typing, to be compared after the attempt to type over it.
    const QString key = w->TextMatrix(1, col::XuHao);

    // Right steps over the key column; with nothing shown beyond, it stays.
    f.retype(1, col::BeiZhu, QStringLiteral("急"));
    f.press(Qt::Key_Right);
    QCOMPARE(w->Col(), rightOfRemark);
    f.press(Qt::Key_Right);
    QCOMPARE(w->Col(), rightOfRemark);
    // Goes where the cursor stands. With the cost shown it becomes the cost 7; without it the
    // cursor never left 备注, so the 7 is added behind 急 and gives 急7.
    f.type(QStringLiteral("7"));
    f.press(Qt::Key_Left);
    // Left also moves among shown columns: from the cost over the key column to 备注, or from 备注 to
    // 金额.
    QCOMPARE(w->Col(), costShown ? int(col::BeiZhu) : int(col::JinE));
    // Enter in the last shown column goes on to the next row.
    w->setCurrentCell(1, costShown ? col::ChengBenJia : col::BeiZhu);
    f.press(Qt::Key_Return);
    QCOMPARE(w->Row(), 2);
    QCOMPARE(w->Col(), int(col::ChanPinBianHao));

    // A code move onto a hidden cell: whatever is typed there is dropped.
    w->setCurrentCell(1, col::ChanPinLeiBie);
    f.type(QStringLiteral("约5"));
    f.press(Qt::Key_Return);
    w->setCurrentCell(1, col::XuHao);
    f.type(QStringLiteral("9"));
    QCOMPARE(w->TextMatrix(1, col::ChanPinLeiBie), QString());
    QCOMPARE(w->TextMatrix(1, col::XuHao), key);
    QCOMPARE(w->TextMatrix(1, col::BeiZhu), costShown ? QStringLiteral("急") : QStringLiteral("急7"));
    QCOMPARE(w->TextMatrix(1, col::ChengBenJia), costShown ? QStringLiteral("7") : QString());
    // 约5 would bring this message in a number cell. Its absence shows that the typed text was
    // dropped before any check.
    QVERIFY(!f.messages().contains(kNotANumber));

    f.clickSave();
    QCOMPARE(f.messages().last(), QStringLiteral("单据保存成功，是否继续开新单？"));
    // With the column hidden nothing was entered as cost, which reads as 0.
    QCOMPARE(f.stored(QStringLiteral("成本价"), QStringLiteral("T_开单_明细")), costShown ? 7.0 : 0.0);
    QCOMPARE(f.lines(), 1);
    QCOMPARE(test::notesNotMatchingTheirLines(f.db()), QStringList());
}

// The button values are positions of Command1. Each row expects the question about saving and then
// the message for the end of the list.
void TestNoteRoad::browseThatSavesButCannotMove_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("前一单") << 20 << QStringList{"是否保存数据？", "目前已经是第一条单据了！"};
    QTest::newRow("后一单, no new note")
        << 21 << QStringList{"是否保存数据？", "已经是最后一条单据了！\r\n\r\n是否要开一票新单据？"};
}

// Browsing away from a new note saves it, but it is the only note, so there is nowhere to go. The
// window must then treat it as a stored note; if it still took it for a new one, the next save
// would be refused as a second note with the same number.
void TestNoteRoad::browseThatSavesButCannotMove()
{
    QFETCH(int, button);
    QFETCH(QStringList, asked);
    Fixture f;
    SongHuoDan2* w = f.open();
    w->Text1(notebox::CustomerName)->setText(QStringLiteral("甲公司"));
    f.typedLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("10"));
    f.typedLine(2, QStringLiteral("螺母"), QStringLiteral("1"), QStringLiteral("5"));
    const QString number = f.no();
    f.env.prompt.clear();
    f.env.prompt.answer(Prompt::AnswerYes); // save first
    // The 前一单 row ends with a plain message and does not need this second answer.
    f.env.prompt.answer(Prompt::AnswerNo);  // (后一单) no new note
    QTest::mouseClick(w->Command1(button), Qt::LeftButton);
    QCOMPARE(f.messages(), asked);

    // The saved note, shown as a stored one.
    QCOMPARE(f.no(), number);
    QVERIFY(w->storedNote());
    QCOMPARE(w->loadedNumber(), number);
    QVERIFY(!w->Text1(notebox::Number)->isEnabled());
    // The keys must already be those of the stored rows. Otherwise the change below could not find
    // its line and would add another.
    QVERIFY(w->TextMatrix(1, col::XuHao).toLongLong() > 0);
    QVERIFY(w->TextMatrix(2, col::XuHao).toLongLong() > 0);
    QVERIFY(w->Command1(notecmd::SignBack)->isVisibleTo(w));
    QCOMPARE(f.lines(), 2);
    QCOMPARE(test::notesNotMatchingTheirLines(f.db()), QStringList());

    // A change is saved into it, not refused as a second note of its number.
    f.retype(1, col::ShuLiang, QStringLiteral("3"));
    f.env.prompt.clear();
    // The rows also differ in how the later change is stored: by 保存 in one, by the question on
    // closing in the other.
    if (button == 20) {
        f.clickSave();
        QCOMPARE(f.messages(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});
    } else {
        // Closing asks about the change and saves it.
        f.env.prompt.answer(Prompt::AnswerYes);
        QTest::mouseClick(w->Command1(notecmd::Close), Qt::LeftButton);
        QCOMPARE(f.messages(), QStringList{QStringLiteral("数据有变动，是否保存数据？")});
        QVERIFY(!w->isVisible());
    }
    // Still one header and two lines, and 3 × 10 + 1 × 5 = 35 as the amount.
    QCOMPARE(f.headers(), 1);
    QCOMPARE(f.lines(), 2);
    QCOMPARE(f.db().scalar(QStringLiteral("select 金额 from T_开单_主信息 where 送货单号 = ?"), {number}).toDouble(),
             35.0);
    QCOMPARE(test::notesNotMatchingTheirLines(f.db()), QStringList());
}

// The values are positions of PushButton, clicked with the mouse.
void TestNoteRoad::printNeedsAStoredNote_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("打印预览") << 0;
    QTest::newRow("直接打印") << 1;
}

void TestNoteRoad::printNeedsAStoredNote()
{
    // Lines the staging refused leave a new note with nothing staged: the
    // print path's header update finds no row to change and prints nothing.
    QFETCH(int, button);
    Fixture f;
    SongHuoDan2* w = f.open();
    const QString pdf = f.env.path(QStringLiteral("never.pdf"));
    report::Report::setPrintRedirect(pdf);
    // Every insert into the staging table fails, so the line is seen in the grid but nothing is
    // staged. The print therefore has no staged lines to ask about and goes straight on to the
    // header.
    f.db().exec(QStringLiteral("create trigger no_lines before insert on T_开单_明细_temp "
                               "begin select raise(abort, '写不进去'); end"));
    w->Text1(notebox::CustomerName)->setText(QStringLiteral("甲公司"));
    f.typedLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("10"));
    f.env.prompt.clear();
    QTest::mouseClick(w->PushButton(button), Qt::LeftButton);
    // The one message names the number and asks to save first; no question about changed data
    // comes before it.
    QCOMPARE(f.messages(), QStringList{QStringLiteral("送货单号“%1”的单据还没有保存，请先保存单据。").arg(f.no())});
    QVERIFY(!w->printJob());
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(f.headers(), 0);
    QCOMPARE(f.lines(), 0);
}

// A rule without [NUM] gives every new note the same number: the second note
// cannot take the first one's place, and saves once its number is edited.
void TestNoteRoad::blankBesideAnEmptyCustomerCode_data()
{
    // The blank falls in front of the number in one rule and behind it in the other, so both edges
    // are tried.
    QTest::addColumn<QString>("rule");
    QTest::newRow("[CN] [NUM]") << "[CN] [NUM]";
    QTest::newRow("[NUM] [CN]") << "[NUM] [CN]";
}

// A customer without 客户编码 leaves the blank beside [CN] at the number's
// edge: the number offered is the number stored, and each saved note is
// followed by the next one, never refused as already stored.
void TestNoteRoad::blankBesideAnEmptyCustomerCode()
{
    QFETCH(QString, rule);
    Fixture f;
    test::setSetting(f.db(), QStringLiteral("组合规则"), rule);
    // The customer is in the file but has a Null code, so [CN] gives nothing and only the blank
    // beside it is left.
    f.db().exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 客户编码) VALUES ('甲公司', NULL)"));
    f.open();
    QStringList saved;
    // Three notes in a row, because a number stored differently from the number offered would show
    // at the second one: it would be offered again and refused.
    for (int i = 0; i < 3; ++i) {
        f.customer(QStringLiteral("甲公司"));
        f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("2"));
        // Read without no(), which would cut off the very blank this test looks for.
        saved << f.w->Text1(notebox::Number)->text();
        f.env.prompt.clear();
        f.clickSave(Prompt::AnswerYes);
        QCOMPARE(f.messages(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});
    }
    // The numbers are compared as plain 001, with no blank before or after.
    QCOMPARE(saved, (QStringList{"001", "002", "003"}));
    QCOMPARE(f.headers(), 3);
    QCOMPARE(f.no(), QStringLiteral("004"));
}

// The header's 数量 is the exact sum of the lines, shown as a line quantity
// is (every decimal it holds); 金额 stays money, to the fen.
void TestNoteRoad::totalQuantityIsTheDeliveredSum()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    f.customer(QStringLiteral("甲公司"));
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("12.5"), QStringLiteral("1"));
    f.line(2, QStringLiteral("P2"), QStringLiteral("螺母"), QStringLiteral("3.333"), QStringLiteral("1"));
    f.line(3, QStringLiteral("P3"), QStringLiteral("垫片"), QStringLiteral("0.335"), QStringLiteral("1"));
    // 12.5 + 3.333 + 0.335 = 16.168. At a price of 1 the amount is the same figure, but money is
    // kept to two decimals: 16.17.
    QCOMPARE(w->Label(notetotal::Quantity)->text(), QStringLiteral("16.168"));
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("16.17"));
    f.clickSave();
    QCOMPARE(f.stored(QStringLiteral("数量")), 16.168);
    QCOMPARE(f.stored(QStringLiteral("金额")), 16.17);
    QCOMPARE(test::notesNotMatchingTheirLines(f.db()), QStringList());
    // Read back from the database, the bar shows the stored total.
    QCOMPARE(w->Label(notetotal::Quantity)->text(), QStringLiteral("16.168"));

    // A single line of 0.335 is not rounded to 0.34.
    w->new_DanJu();
    w->init_grid();
    f.customer(QStringLiteral("乙公司"));
    f.line(1, QStringLiteral("P3"), QStringLiteral("垫片"), QStringLiteral("0.335"), QStringLiteral("2"));
    QCOMPARE(w->Label(notetotal::Quantity)->text(), QStringLiteral("0.335"));
    f.clickSave();
    QCOMPARE(f.stored(QStringLiteral("数量")), 0.335);
    // A whole quantity shows the format's decimals, like a line's.
    test::setSetting(f.db(), QStringLiteral("数量格式"), QStringLiteral("#0.00"));
    f.cellText(1, col::ShuLiang, QStringLiteral("2"));
    QCOMPARE(w->Label(notetotal::Quantity)->text(), QStringLiteral("2.00"));
}

// The header's quantity is the exact decimal sum of its lines as stored:
// neither an addition's binary noise (0.1 + 0.2) nor a sum cut to 15 digits.
void TestNoteRoad::headerHoldsTheExactSumOfItsLines()
{
    // Mixes very large and very small quantities on one note and checks how the lines themselves
    // are stored as well as the header made from them.
    Fixture f;
    SongHuoDan2* w = f.open();
    f.customer(QStringLiteral("甲公司"));
    f.typedLine(1, QStringLiteral("螺丝"), QStringLiteral("0.1"), QStringLiteral("1"));
    f.typedLine(2, QStringLiteral("螺母"), QStringLiteral("0.2"), QStringLiteral("1"));
    f.typedLine(3, QStringLiteral("垫片"), QStringLiteral("1234.56789012345"), QStringLiteral("1"));
    f.typedLine(4, QStringLiteral("垫圈"), QStringLiteral("0.000000000000001"), QStringLiteral("1"));
    // None of the figures may be reported while typing, not even the one with fifteen decimals.
    QCOMPARE(f.messages(), QStringList());
    f.clickSave();
    QCOMPARE(f.messages(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});
    QCOMPARE(f.stored(QStringLiteral("数量")), QStringLiteral("1234.867890123451").toDouble());
    QCOMPARE(f.stored(QStringLiteral("金额")), 1234.87);
    const QList<QSqlRecord> lines =
        f.db().rows(QStringLiteral("select 数量 from T_开单_明细 where 送货单号 = ? order by 序号"), {f.no()});
    QStringList stored;
    // Writes each number in the shortest form that reads back as the same double, so a quantity
    // stored with a tiny error would show extra digits instead of 0.1.
    for (const QSqlRecord& r : lines)
        stored << QString::number(r.value(0).toDouble(), 'g', QLocale::FloatingPointShortest);
    QCOMPARE(stored, (QStringList{"0.1", "0.2", "1234.56789012345", "1e-15"}));

    // One line: the header is that line, bit for bit.
    w->new_DanJu();
    w->init_grid();
    f.customer(QStringLiteral("乙公司"));
    f.typedLine(1, QStringLiteral("螺丝"), QStringLiteral("1234.56789012345"), QStringLiteral("1"));
    f.clickSave();
    QCOMPARE(f.stored(QStringLiteral("数量")), f.stored(QStringLiteral("数量"), QStringLiteral("T_开单_明细")));
    QCOMPARE(test::notesNotMatchingTheirLines(f.db()), QStringList());
}

// Figures typed through a full-width input method, or with an ideographic
// or no-break space beside them, are the plain figures: no message while
// typing, the line staged and saved as numbers.
void TestNoteRoad::fullWidthAndBlankFiguresAreReadPlain_data()
{
    // quantity and unitPrice are the plain numbers expected in the database; amount is the text of
    // the cell, so it carries two decimals.
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("byKeys"); // else set at once, as an input method commits it
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<QString>("amount"); // as the cell shows it
    // 123 × 2 = 246.00. Typed by keys, each further digit is read anew, so unfinished figures such
    // as １ and １２ must pass as well.
    QTest::newRow("full-width digits") << "１２３" << "2" << true << 123.0 << 2.0 << "246.00";
    QTest::newRow("full-width point in the price") << "3" << "１．５" << true << 3.0 << 1.5 << "4.50";
    QTest::newRow("no-break space after") << QStringLiteral("12\u00A0") << "2" << true << 12.0 << 2.0 << "24.00";
    QTest::newRow("ideographic space before") << QStringLiteral("\u300012") << "2" << false << 12.0 << 2.0 << "24.00";
    QTest::newRow("ideographic space after the price")
        << "4" << QStringLiteral("2.5\u3000") << false << 4.0 << 2.5 << "10.00";
}

// The figures must be read as numbers at three points: in the cell, where the amount is worked
// out; in the staged line; and in the stored row.
void TestNoteRoad::fullWidthAndBlankFiguresAreReadPlain()
{
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(bool, byKeys);
    QFETCH(double, quantity);
    QFETCH(double, unitPrice);
    QFETCH(QString, amount);
    Fixture f;
    SongHuoDan2* w = f.open();
    f.customer(QStringLiteral("甲公司"));
    if (byKeys)
        f.typedLine(1, QStringLiteral("螺丝"), qty, price);
    else
        f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), qty, price);
    QCOMPARE(f.messages(), QStringList());
    QCOMPARE(w->TextMatrix(1, col::JinE), amount);
    f.clickSave();
    QCOMPARE(f.messages(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});
    const QSqlRecord line = f.db().rows(QStringLiteral("select 数量, 单价, 金额, typeof(数量) || typeof(单价) || "
                                                       "typeof(金额) from T_开单_明细 where 送货单号 = ?"),
                                        {f.no()}).value(0);
    QCOMPARE(line.value(0).toDouble(), quantity);
    QCOMPARE(line.value(1).toDouble(), unitPrice);
    QCOMPARE(line.value(2).toDouble(), quantity * unitPrice);
    QCOMPARE(line.value(3).toString(), QStringLiteral("realrealreal"));
    QCOMPARE(f.stored(QStringLiteral("数量")), quantity);
}

// The header keeps the customer's name only: a stored note, opened or
// browsed to, finds its customer's code by that name, so a line added to
// it is priced by the customer's own price (产品单价 = 2) as on a new note.
// Where no single customer has the name the operator is told once, and
// loading writes nothing.
void TestNoteRoad::storedNoteKnowsItsCustomer_data()
{
    // The codes decide what can be found by name: one customer gives a code and its price, while
    // none, several or a missing code give no price and a message that says which of these it was.
    QTest::addColumn<QStringList>("codes"); // of the customers named 甲公司
    QTest::addColumn<QString>("code");      // the loaded note's 客户编码
    QTest::addColumn<QString>("price");     // of a product added to it
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("picker"); // else the drop-down
    // The common end of the three messages; each puts its own reason in front.
    const QString noPrice = QStringLiteral("，这张单据没有客户单价可用，新增产品的单价请核对后输入。");
    const QString none = QStringLiteral("客户档案中没有客户“甲公司”") + noPrice;
    const QString several = QStringLiteral("客户档案中有多个名为“甲公司”的客户，无法确定用哪一个的单价") + noPrice;
    const QString noCode = QStringLiteral("客户“甲公司”在客户档案中没有客户编码") + noPrice;
    // 3.00 is the special price of K1. Where no customer is found the expected price is 0.00 and
    // not the product's own 2.50, so the operator has to enter it.
    QTest::newRow("one customer") << QStringList{"K1"} << "K1" << "3.00" << QString() << false;
    QTest::newRow("none") << QStringList{} << "" << "0.00" << none << false;
    QTest::newRow("several") << QStringList{"K1", "K2"} << "" << "0.00" << several << false;
    QTest::newRow("one without a code") << QStringList{""} << "" << "0.00" << noCode << false;
    QTest::newRow("one customer, picker") << QStringList{"K1"} << "K1" << "3.00" << QString() << true;
    QTest::newRow("none, picker") << QStringList{} << "" << "0.00" << none << true;
    QTest::newRow("several, picker") << QStringList{"K1", "K2"} << "" << "0.00" << several << true;
}

// Stores a note, browses back to it and adds two products. Loading has to find the code silently
// and write nothing; a missing price is told only when a product is added that would need it.
void TestNoteRoad::storedNoteKnowsItsCustomer()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, code);
    QFETCH(QString, price);
    QFETCH(QString, told);
    QFETCH(bool, picker);
    Fixture f;
    Database& db = f.db();
    f.customerPrices(codes);
    // A customer with another name and code, who must not be taken when 甲公司 gives no single match.
    db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 客户编码) VALUES ('乙公司', 'K9')"));
    SongHuoDan2* w = f.open();
    const QString number = f.savedNote();
    const QSqlRecord header = db.rows(QStringLiteral("select * from T_开单_主信息")).value(0);

    // Browsed to from a new note: the previous note is the saved one.
    w->reset();
    f.env.prompt.clear();
    // total_changes() counts the rows SQLite has written on this connection since it was opened.
    // The same figure after loading means that no row was written in any table, which a comparison
    // of the header alone would not show.
    const qint64 changes = db.scalar(QStringLiteral("select total_changes()")).toLongLong();
    w->Command1_Click(notecmd::Previous);
    QCOMPARE(w->loadedNumber(), number);
    QCOMPARE(w->Text1(notebox::CustomerCode)->text(), code);
    QCOMPARE(db.scalar(QStringLiteral("select total_changes()")).toLongLong(), changes);
    QCOMPARE(db.rows(QStringLiteral("select * from T_开单_主信息")).value(0), header);
    QCOMPARE(f.no(), number);
    QCOMPARE(f.messages(), QStringList());

    // Two lines added: told once, at the first.
    for (const int row : {4, 5}) {
        if (picker) {
            w->setCurrentCell(row, col::ChanPinMingCheng);
            // The product arrives as from the picker window; the other branch types the name and
            // lets Enter take the product from the drop-down. Both must end in the same code and
            // price.
            f.pick(row, QStringLiteral("A1"));
        } else {
            f.cellText(row, col::ChanPinMingCheng, QStringLiteral("螺栓"));
            f.press(Qt::Key_Return);
        }
        QCOMPARE(w->TextMatrix(row, col::ChanPinBianHao), QStringLiteral("A1"));
        QCOMPARE(w->TextMatrix(row, col::DanJia), price);
        f.cellText(row, col::ShuLiang, QStringLiteral("2"));
    }
    // The complete list after both rows: one message or none, so the second row did not repeat it.
    QCOMPARE(f.messages(), told.isEmpty() ? QStringList() : QStringList{told});
    const QList<ScriptedPrompt::Shown> shown = f.env.prompt.shown;
    for (const ScriptedPrompt::Shown& s : shown)
        QCOMPARE(s.icon, Prompt::Exclamation);
}

namespace {
// How a note comes back into the window after its save, or is opened.
enum Road { SaveAndStay, PrintsSave, FromTheNoteList };
} // namespace

// The customer picked for a note stays its customer once the note is saved,
// whatever its name says: a line added afterwards takes that customer's own
// price (产品单价 = 2), with no message.
void TestNoteRoad::noteKeepsThePickedCustomer_data()
{
    // The column road says how the note comes back into the window; codes, renamed and removed say
    // what makes the picked customer hard to find again by name.
    QTest::addColumn<int>("road");
    QTest::addColumn<QStringList>("codes"); // of the customers named 甲公司; K2 is picked
    QTest::addColumn<QString>("renamed");   // the name typed after the pick
    QTest::addColumn<bool>("removed");      // the picked customer leaves the file after the pick
    // With two customers of one name the name alone cannot lead back to K2, and with one customer
    // it can.
    const QStringList two{"K1", "K2"};
    const QStringList one{"K2"};
    const struct {
        const char* name;
        int road;
    } roads[] = {{"save and stay", SaveAndStay}, {"print's save", PrintsSave}, {"from the note list", FromTheNoteList}};
    // Three roads with three cases each, and the removed customer for the two roads that keep the
    // window: eleven rows.
    for (const auto& r : roads) {
        QTest::addRow("%s: two of one name", r.name) << r.road << two << QString() << false;
        QTest::addRow("%s: renamed after the pick", r.name) << r.road << one << QStringLiteral("甲公司北区") << false;
        QTest::addRow("%s: plain", r.name) << r.road << one << QString() << false;
        if (r.road != FromTheNoteList)
            QTest::addRow("%s: customer removed after the pick", r.name) << r.road << one << QString() << true;
    }
}

// Picks K2, changes name or file as the row says, saves on one of the roads and adds a product.
// The code box and the price of the new line show whether K2 is still the customer.
void TestNoteRoad::noteKeepsThePickedCustomer()
{
    QFETCH(int, road);
    QFETCH(QStringList, codes);
    QFETCH(QString, renamed);
    QFETCH(bool, removed);
    Fixture f;
    Database& db = f.db();
    f.customerPrices(codes);
    // Read before the customer may be deleted; the record is a copy, so it stays usable.
    const QSqlRecord picked =
        db.rows(QStringLiteral("select * from DT_客户档案 where 客户编码 = 'K2'")).value(0);
    const QString pdf = f.env.path(QStringLiteral("printed.pdf"));
    report::Report::setPrintRedirect(pdf);
    SongHuoDan2* w = f.open();
    w->fillCustomer(picked);
    if (!renamed.isEmpty())
        f.customer(renamed);
    if (removed)
        db.exec(QStringLiteral("delete from DT_客户档案 where 客户编码 = 'K2'"));
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3"));
    const QString number = f.no();
    switch (road) {
    case SaveAndStay:
        f.clickSave(Prompt::AnswerNo);
        break;
    case PrintsSave:
        // The print asks about the staged line, and this Yes makes it save the note on the way.
        f.env.prompt.answer(Prompt::AnswerYes); // save the staged line first
        w->PushButton_Click(noteprintcmd::Print);
        QVERIFY(QFile::exists(pdf));
        break;
    case FromTheNoteList: {
        f.clickSave(Prompt::AnswerYes);
        // The window is destroyed here and w points to nothing valid until it is set again below.
        // What the old window remembered about the pick is gone with it.
        windows().unload(QStringLiteral("SongHuoDan2"));
        // As the note list opens a note: by name, then load_data.
        QDialog* opened = windows().get(QStringLiteral("SongHuoDan2"));
        // Called by name because opened is a plain QDialog to the caller. invokeMethod returns
        // false when there is no such slot with a QString, so a renamed or changed load_data is
        // noticed here.
        QVERIFY(QMetaObject::invokeMethod(opened, "load_data", Q_ARG(QString, number)));
        w = f.open();
        break;
    }
    }
    QCOMPARE(w->loadedNumber(), number);
    QCOMPARE(w->Text1(notebox::CustomerCode)->text(), QStringLiteral("K2"));
    f.env.prompt.clear();
    f.cellText(2, col::ChanPinMingCheng, QStringLiteral("螺栓"));
    f.press(Qt::Key_Return);
    QCOMPARE(w->TextMatrix(2, col::ChanPinBianHao), QStringLiteral("A1"));
    // 4.00 is K2's price. 3.00 would mean that K1 was taken, and 2.50 that the customer was left
    // out.
    QCOMPARE(w->TextMatrix(2, col::DanJia), QStringLiteral("4.00"));
    QCOMPARE(f.messages(), QStringList());
}

namespace {
// Where a denied operator takes a note with a change it may not store.
enum DeniedRoad { Preview, Print, PrintFormatCancelled, Close, Previous, Next, Find };
} // namespace

// Every road that stores a note asks what 保存 asks (填制单据, and 修改单据
// for a stored note): denied, nothing stored is changed, the refusal comes
// once, and a print or a close goes on with the note as stored (a new note
// is not printed).
void TestNoteRoad::deniedRightStoresNothing_data()
{
    // The columns name the denied right, the kind of note and change, and the road. Not every
    // combination is listed.
    QTest::addColumn<QString>("deniedModule");
    QTest::addColumn<QString>("deniedRight");
    QTest::addColumn<bool>("newNote");     // else the middle one of three stored notes
    QTest::addColumn<bool>("headerOnly");  // the change: 客户名称 and 备注, else a line
    QTest::addColumn<int>("road");
    const char* list = "送货单列表";
    const char* change = "修改单据";
    const char* entry = "送货开单";
    const char* make = "填制单据";
    QTest::newRow("no 修改单据, header, 打印预览") << list << change << false << true << int(Preview);
    QTest::newRow("no 修改单据, header, 直接打印") << list << change << false << true << int(Print);
    QTest::newRow("no 修改单据, header, format cancelled")
        << list << change << false << true << int(PrintFormatCancelled);
    QTest::newRow("no 修改单据, line, 打印预览") << list << change << false << false << int(Preview);
    QTest::newRow("no 修改单据, line, 直接打印") << list << change << false << false << int(Print);
    QTest::newRow("no 修改单据, line, format cancelled")
        << list << change << false << false << int(PrintFormatCancelled);
    QTest::newRow("no 修改单据, line, 关闭") << list << change << false << false << int(Close);
    QTest::newRow("no 修改单据, line, 前一单") << list << change << false << false << int(Previous);
    QTest::newRow("no 修改单据, line, 后一单") << list << change << false << false << int(Next);
    QTest::newRow("no 修改单据, line, 查找") << list << change << false << false << int(Find);
    // 填制单据 is needed for changing a stored note as well, not just for a new one.
    QTest::newRow("no 填制单据, stored, header, 直接打印") << entry << make << false << true << int(Print);
    QTest::newRow("no 填制单据, stored, line, 关闭") << entry << make << false << false << int(Close);
    QTest::newRow("no 填制单据, new, 打印预览") << entry << make << true << false << int(Preview);
    QTest::newRow("no 填制单据, new, 直接打印") << entry << make << true << false << int(Print);
    QTest::newRow("no 填制单据, new, 关闭") << entry << make << true << false << int(Close);
    QTest::newRow("no 填制单据, new, 前一单") << entry << make << true << false << int(Previous);
    QTest::newRow("no 填制单据, new, 查找") << entry << make << true << false << int(Find);
}

// Stores three notes as operator 1, switches to an operator without the right, makes a change and
// takes one of the roads. Messages, stored rows, staged lines and the place the road ends at are
// then checked.
void TestNoteRoad::deniedRightStoresNothing()
{
    QFETCH(QString, deniedModule);
    QFETCH(QString, deniedRight);
    QFETCH(bool, newNote);
    QFETCH(bool, headerOnly);
    QFETCH(int, road);
    Fixture f;
    SongHuoDan2* w = f.open();
    const QString pdf = f.env.path(QStringLiteral("printed.pdf"));
    report::Report::setPrintRedirect(pdf);
    QStringList notes;
    // Created in this order, so notes[1] has a neighbour on each side for 前一单 and 后一单.
    for (const QString& name : {QStringLiteral("甲公司"), QStringLiteral("乙公司"), QStringLiteral("丙公司")}) {
        w->reset();
        notes << f.savedNote(name);
    }
    QCOMPARE(f.headers(), 3);
    // Only now, after the three notes are stored, is the right taken away and the operator
    // switched.
    deny(f.db(), deniedModule, deniedRight);
    mainState().strYongHuID = QStringLiteral("2");
    w->reset();
    if (newNote) {
        f.customer(QStringLiteral("丁公司"));
        f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    } else {
        w->load_data(notes[1]);
        if (headerOnly) {
            f.customer(QStringLiteral("改名公司"));
            w->Text1(notebox::Remark)->setText(QStringLiteral("改过的备注"));
        } else {
            f.cellText(1, col::ShuLiang, QStringLiteral("7"));
            // Leaving the cell stages the line, so the question about changed data has something
            // to ask about.
            w->setCurrentCell(1, col::BeiZhu);
        }
    }
    const QString number = f.no();
    // Taken after the change was typed and just before the road, so any difference later comes
    // from the road itself.
    const QStringList before = f.storedNotes();
    f.env.prompt.clear();
    QStringList asked;
    // A change of the header alone stages nothing, and a print does not ask about it; the refusal
    // is then the only message.
    if (!headerOnly)
        f.env.prompt.answer(Prompt::AnswerYes); // store the change first
    switch (road) {
    case Preview:
    case Print:
    case PrintFormatCancelled:
        if (!headerOnly)
            asked << QStringLiteral("数据已改动，是否保存数据？");
        if (road == PrintFormatCancelled)
            f.db().exec(QStringLiteral("update DT_打印格式 set 默认 = null"));
    {
        // The preview, or the format choice; for a new note none may come.
        const auto came = std::make_shared<bool>(false);
        QTimer* closer = test::onNextModal([came](QDialog* d) {
            *came = true;
            d->reject();
        });
        w->PushButton_Click(road == Preview ? noteprintcmd::Preview : noteprintcmd::Print);
        // If no dialog came, the timer is still waiting and would reject the next modal dialog, so
        // it is removed.
        if (!*came)
            delete closer;
        // A stored note opens the preview or, without a default format, the choice. A direct print
        // with a default format opens nothing, and a new note gets no dialog on either road.
        QCOMPARE(*came, road != Print && !newNote);
        break;
    }
    case Close:
        asked << QStringLiteral("数据有变动，是否保存数据？");
        w->Command1_Click(notecmd::Close);
        break;
    case Previous:
    case Next:
        asked << QStringLiteral("是否保存数据？");
        w->Command1_Click(road == Previous ? notecmd::Previous : notecmd::Next);
        break;
    case Find:
        asked << QStringLiteral("是否保存数据？");
        f.env.prompt.answerInput(notes[0]);
        w->Button1_Click(notetoolcmd::Find);
        break;
    }
    asked << kRefusal;
    QCOMPARE(f.messages(), asked);
    // The state is left out of this comparison, as a direct print rightly moves the note to 已打印.
    // The state is checked further down.
    QCOMPARE(f.storedNotes(), before);
    QCOMPARE(f.headers(), 3);
    // Roads that leave the note drop its staged lines. The print roads stay on it, so the staged
    // line is kept for the operator; with a header change there was none.
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from T_开单_明细_temp where 送货单号 = ?"), {number}),
             (road == Close || road == Previous || road == Next || road == Find) ? 0 : (headerOnly ? 0 : 1));
    // The road goes on with the note as stored.
    switch (road) {
    case Preview:
    case Print:
        QCOMPARE(bool(w->printJob()), !newNote);
        if (!newNote)
            QCOMPARE(w->printJob()->danHao(), number);
        QCOMPARE(QFile::exists(pdf), road == Print && !newNote);
        // Only a direct print of the stored note moves its state. For a new note notes[1] was not
        // touched at all and must still be 未打印.
        QCOMPARE(f.state(notes[1]), road == Print && !newNote ? zhuangtai::YiDaYin : zhuangtai::WeiDaYin);
        break;
    case PrintFormatCancelled:
        QVERIFY(!w->printJob());
        break;
    case Close:
        QVERIFY(!w->isVisible());
        break;
    case Previous:
        // From the middle note the previous one is notes[0]; from a new note it is the newest,
        // notes[2].
        QCOMPARE(w->loadedNumber(), newNote ? notes[2] : notes[0]);
        break;
    case Next:
        QCOMPARE(w->loadedNumber(), notes[2]);
        break;
    case Find:
        QCOMPARE(w->loadedNumber(), notes[0]);
        break;
    }
}

// With a rule that gives a fixed number, the second note is offered the number of the first. It
// must be refused without touching the stored note, and go through once the number is edited.
void TestNoteRoad::fixedNumberRuleNeedsTheNumberEdited()
{
    Fixture f;
    // The rule is only the prefix, so each new note is offered plain GD.
    test::setSetting(f.db(), QStringLiteral("组合规则"), QStringLiteral("[PRE]"));
    test::setSetting(f.db(), QStringLiteral("前缀"), QStringLiteral("GD"));
    // Makes the number box of a new note editable, which is checked further down; without it there
    // would be no way out of the clash.
    test::setSetting(f.db(), QStringLiteral("可修改单号"), QStringLiteral("-1"));
    f.open();
    QCOMPARE(f.no(), QStringLiteral("GD"));
    QCOMPARE(f.savedNote(), QStringLiteral("GD"));
    // Counts the lines of one number, where Fixture::lines() counts those of all notes.
    const auto lines = [&](const QString& n) {
        return count(f.db(), QStringLiteral("select count(*) from T_开单_明细 where 送货单号 = ?"), {n});
    };
    QCOMPARE(lines(QStringLiteral("GD")), 3);

    f.env.prompt.clear();
    f.env.prompt.answer(Prompt::AnswerYes); // go on with a new note
    f.w->new_DanJu();
    f.w->init_grid();
    QCOMPARE(f.no(), QStringLiteral("GD"));
    QVERIFY(f.w->Text1(notebox::Number)->isEnabled());
    f.customer(QStringLiteral("乙公司"));
    f.line(1, QStringLiteral("P9"), QStringLiteral("铆钉"), QStringLiteral("5"), QStringLiteral("1"));
    f.w->Command1_Click(notecmd::Save);
    QCOMPARE(f.env.prompt.texts(),
             (QStringList{QStringLiteral("送货单号“GD”已经存在，请换一个单号再保存。"), QStringLiteral("操作失败")}));
    // The refused note has a line of its own; three lines and the old customer name show that it
    // was neither added to GD nor put in its place.
    QCOMPARE(lines(QStringLiteral("GD")), 3);
    QCOMPARE(f.db().scalar(QStringLiteral("select 客户名称 from T_开单_主信息 where 送货单号 = 'GD'")).toString(),
             QStringLiteral("甲公司"));

    f.w->Text1(notebox::Number)->setText(QStringLiteral("GD-2"));
    f.env.prompt.clear();
    f.env.prompt.answer(Prompt::AnswerNo);
    f.w->Command1_Click(notecmd::Save);
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});
    QCOMPARE(lines(QStringLiteral("GD-2")), 1);
    QCOMPARE(lines(QStringLiteral("GD")), 3);
}

namespace {
// Records for every message whether a transaction was open on db: a dialog
// that waits while the write lock is held blocks every other user.
class TransactionWatch : public ScriptedPrompt {
public:
    // Keeps a reference, so the database must outlive the watch. In the test below the fixture
    // holds it and the watch lives in an inner block.
    explicit TransactionWatch(Database& db) : m_db(db) {}
    // One entry per message, in the order of shown, so the two lists can be read side by side.
    QList<bool> inTransaction;
    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons,
                   QWidget* parent) override
    {
        // Noted before the base class records and answers the message, which is the moment the
        // dialog would open.
        inTransaction << m_db.inTransaction();
        return ScriptedPrompt::message(text, title, icon, buttons, parent);
    }

private:
    Database& m_db;
};
} // namespace

void TestNoteRoad::saveErrorsAreShownOnceTheTransactionHasEnded_data()
{
    // after tells the two kinds of failure apart: a customer or product that could not be
    // remembered does not stop the note from being saved, while lines that cannot be stored end in
    // 操作失败.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("after"); // the message that follows the error
    const QString saved = QStringLiteral("单据保存成功，是否继续开新单？");
    QTest::newRow("customer not remembered") << "记忆客户" << "DT_客户档案" << "出错:SongHuoDan2.frm，过程：insertKeHu,"
                                             << saved;
    QTest::newRow("product not remembered") << "记忆产品" << "DT_产品档案" << "出错:SongHuoDan2.frm，过程：insertCP,"
                                            << saved;
    QTest::newRow("lines not stored") << "" << "T_开单_明细" << "出错:SongHuoDan2.frm的saveMX-参数:,"
                                      << "操作失败";
}

// Makes one insert inside the save fail and looks at when the error is shown. It must reach the
// operator with the database's own words, but only after the transaction has ended.
void TestNoteRoad::saveErrorsAreShownOnceTheTransactionHasEnded()
{
    QFETCH(QString, setting);
    QFETCH(QString, table);
    QFETCH(QString, error);
    QFETCH(QString, after);
    Fixture f;
    SongHuoDan2* w = f.open();
    if (!setting.isEmpty())
        test::setSetting(f.db(), setting, QStringLiteral("-1"));
    // The trigger refuses each insert into the row's table with a text of its own, which is looked
    // for in the message later.
    f.db().exec(QStringLiteral("create trigger refuse before insert on %1 begin select raise(abort, '写不进去'); end")
                    .arg(table));
    f.customer(QStringLiteral("甲公司"));
    f.line(1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3"));
    QList<ScriptedPrompt::Shown> shown;
    QList<bool> inTransaction;
    {
        // The watch takes the place of the fixture's prompt while it lives, so the answer is
        // queued on it and not on f.env.prompt.
        TransactionWatch watch(f.db());
        watch.answer(Prompt::AnswerNo); // stay with the saved note
        w->Command1_Click(notecmd::Save);
        // Copied out because the watch, with its lists, is gone at the end of this block.
        shown = watch.shown;
        inTransaction = watch.inTransaction;
    }
    // Puts the fixture's prompt back in charge; the watch is destroyed, and a message shown while
    // the window is unloaded would otherwise have no valid prompt to go to.
    Prompt::install(&f.env.prompt);
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown.at(0).text.startsWith(error) && shown.at(0).text.contains(QStringLiteral("写不进去")),
             qPrintable(shown.at(0).text));
    QCOMPARE(shown.at(0).title, QStringLiteral("提示"));
    QCOMPARE(shown.at(0).icon, Prompt::Critical);
    QCOMPARE(shown.at(1).text, after);
    // Two messages, both outside a transaction: the error and also the one that follows it.
    QCOMPARE(inTransaction, (QList<bool>{false, false}));
    // The note has one line, stored in full when only the remembering failed and not at all when
    // the lines themselves were refused.
    QCOMPARE(f.lines(), after == QStringLiteral("操作失败") ? 0 : 1);
}

// Supplies main() with a QApplication, which the widgets need, and runs the slots above. The moc
// file is included after it because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestNoteRoad)
#include "tst_noteroad.moc"
