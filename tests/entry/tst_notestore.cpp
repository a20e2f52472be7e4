// Saving, remembering, loading and browsing of notes without the window.
#include "TestEnv.h"

#include "entry/NoteStore.h"
#include "services/DaXie.h"
#include "services/MainModule.h"
#include "services/Permission.h"
#include "services/StateStamps.h"

#include <QtTest>
#include <sqlite3.h>

using namespace orl;

namespace {

// The note number the helpers below fall back on, so header(), stage() and shown() called without
// a number all work on the same note.
const QString kNo = QStringLiteral("202410-001");

// Cells not passed in stay null, among them 规格, 成本价 and the key 序号. The empty key is what makes
// stage() treat the row as a new line and number it.
GridRow line(const QString& code, const QString& name, const QString& qty, const QString& price,
             const QString& amount, const QString& unit = QStringLiteral("个"))
{
    GridRow r(col::Count);
    r[col::ChanPinBianHao] = code;
    r[col::ChanPinMingCheng] = name;
    r[col::DanWei] = unit;
    r[col::ShuLiang] = qty;
    r[col::DanJia] = price;
    r[col::JinE] = amount;
    return r;
}

// The totals here (3.00, 30.00, 叁拾元整) are fixed and do not follow the rows a test saves. Tests
// that read the stored totals back can therefore tell sums worked out from the lines from labels
// copied out of the header.
NoteHeader header(const QString& number = kNo)
{
    NoteHeader h;
    h.number = number;
    h.customerName = QStringLiteral("甲公司");
    h.address = QStringLiteral("广州市");
    h.deliveryDate = QStringLiteral("2024-10-01");
    h.createdAt = QStringLiteral("2024-10-01 09:30:00");
    h.creator = QStringLiteral("系统管理员");
    h.quantity = QStringLiteral("3.00");
    h.amount = QStringLiteral("30.00");
    h.capitals = QStringLiteral("叁拾元整");
    return h;
}

// Stages rows as the grid would, new lines keyed -1, -2, ...
QList<GridRow> stage(Database& db, QList<GridRow> rows, const QString& no = kNo)
{
    StagingStore s(db);
    for (int i = 0; i < rows.size(); ++i) {
        // A row that already carries a key keeps it. New rows take their key from their place in
        // the list, so the second row gets -2 even when the first one has a key of its own.
        if (rows[i][col::XuHao].isEmpty())
            rows[i][col::XuHao] = QString::number(-(i + 1));
        // The grid position is one-based and separate from the key: the third new row is staged
        // under key -3 at position 3.
        s.stage(rows[i], i + 1, no);
    }
    // The list was taken by value, so the keys exist in this returned copy alone. A test has to
    // hand this copy to saveDanJu for the grid rows to match the staged ones.
    return rows;
}

// The grid rows of a stored note as the window shows it once loaded: its
// lines in 序号 order, keyed by 序号.
QList<GridRow> shown(Database& db, const QString& no = kNo)
{
    QList<GridRow> rows;
    for (const QSqlRecord& r : db.rows(QStringLiteral("select * from T_开单_明细 where 送货单号 = ? order by 序号"), {no})) {
        GridRow row(col::Count);
        // Cells before 产品编号 are left null. The key column is read from 序号 by name, while the other
        // cells get their column name from linecell::columnName.
        for (int c = col::ChanPinBianHao; c < col::Count; ++c)
            row[c] = valueText(r, c == col::XuHao ? QStringLiteral("序号") : linecell::columnName(c));
        rows << row;
    }
    return rows;
}

// Table and condition are spliced into the SQL text, so the condition must bring its own "where";
// values belong in p, which is bound to the placeholders. Without a condition the whole table is
// counted.
int count(Database& db, const QString& table, const QString& where = QString(), const Params& p = {})
{
    return db.scalar(QStringLiteral("select count(*) from %1 %2").arg(table, where), p).toInt();
}

// Finds the number of the right, then adds a 权限表 row for user 2 with 允许 set to '0'. A QVERIFY that
// fails in here returns from this helper alone: the test is marked as failed, but its body carries
// on.
void denyForOperator2(Database& db, const QString& module, const QString& right)
{
    const QString number = getMoKuaiBianHao(db, module, right);
    QVERIFY(!number.isEmpty());
    db.exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (2, ?, '0')"), {number.toInt()});
}

} // namespace

// Qt Test runs the private slots in turn and calls a slot named with _data first, to fill the
// table for the slot of the same name. Each test that needs a database builds its own TestEnv, so
// stored notes, settings and denied rights do not carry over from one test to the next. The usual
// path is to stage rows, save them through NoteStore, then read the tables back with plain SQL
// instead of relying on the store's own answer.
class TestNoteStore : public QObject {
    Q_OBJECT
private slots:
    void validation_data();
    void validation();
    void newNoteSavesUnprintedAndResaveKeepsState();
    void rightToChangeStoredNotes();
    void numberOfAStoredNoteIsNotTakenByANewOne();
    void twoWritersNeverBothStoreOneNumber();
    void capitalsRefusalIsNeverStored();
    void failureInTheMiddleLeavesEverythingAndRetrySavesOnce();
    void changedAndDeletedLinesReachTheStore();
    void storedLinesAreTheGridsLines_data();
    void storedLinesAreTheGridsLines();
    void untouchedStoredLinesPassAsShown();
    void printRewriteNeedsAStoredNote();
    void printRewriteAsksTheRightsOfASave_data();
    void printRewriteAsksTheRightsOfASave();
    void failedExistenceCheckWritesNothing();
    void failuresAreAnsweredNotShown_data();
    void failuresAreAnsweredNotShown();
    void remembering_data();
    void remembering();
    void browsingInCreationOrder();
    void stateDisplays();
};

// Each row gives a header, the grid rows and the first problem expected. An empty message means
// the input must pass. Row and column count from 1 and matter for cell problems; the header rows
// carry 0, 0 as filler.
void TestNoteStore::validation_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QList<GridRow>>("rows");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    const GridRow ok = line("P1", "螺丝", "2", "1.5", "3");
    // Has a specification and nothing else. Such a row must count as blank, which gives the same
    // message as an empty grid and not a complaint about its missing code.
    GridRow specOnly(col::Count);
    specOnly[col::GuiGe] = QStringLiteral("M8");
    GridRow noUnit = ok;
    noUnit[col::DanWei].clear();
    const QString d = QStringLiteral("2024-10-01");

    QTest::newRow("no customer") << "  " << QList<GridRow>{ok} << kNo << d << "请填写客户名称!" << 0 << 0;
    QTest::newRow("no lines") << "甲" << QList<GridRow>{} << kNo << d << "请输入至少一行产品信息。" << 1 << 1;
    QTest::newRow("spec only is no line") << "甲" << QList<GridRow>{specOnly} << kNo << d
                                          << "请输入至少一行产品信息。" << 1 << 1;
    // Row 3 is faulty as well, with no code and "x" for a quantity. The expected answer is still
    // row 2, so rows have to be checked from the top and the first problem returned.
    QTest::newRow("row 2 names its column") << "甲" << QList<GridRow>{ok, noUnit, line("", "", "x", "", "")}
                                            << kNo << d << "第2行,第4列不能为空" << 2 << 4;
    QTest::newRow("code first") << "甲" << QList<GridRow>{line("", "螺丝", "2", "1", "2")} << kNo << d
                                << "第1行,第1列不能为空" << 1 << 1;
    // Quantity and price are both wrong, and column 6 is reported ahead of column 5. The order of
    // the number checks is part of the expected behaviour.
    QTest::newRow("price before quantity") << "甲" << QList<GridRow>{line("P", "螺丝", "x", "y", "2")} << kNo << d
                                           << "第1行,单价必须为数字" << 1 << 6;
    QTest::newRow("quantity") << "甲" << QList<GridRow>{line("P", "螺丝", "x", "1", "2")} << kNo << d
                              << "第1行,数量必须为数字" << 1 << 5;
    // A comma is accepted neither as a decimal sign nor as a grouping sign.
    QTest::newRow("amount") << "甲" << QList<GridRow>{line("P", "螺丝", "1", "1", "1,0")} << kNo << d
                            << "第1行,金额必须为数字" << 1 << 7;
    // The cost may be left blank, as it is in the first row of this case, but once filled in it
    // has to be a number. The int() below is needed because the value streamed must have the type
    // the column was declared with.
    GridRow badCost = ok;
    badCost[col::ChengBenJia] = QStringLiteral("约5");
    // Spaces around the number must not make it invalid.
    GridRow goodCost = ok;
    goodCost[col::ChengBenJia] = QStringLiteral(" 4.2 ");
    QTest::newRow("cost not a number") << "甲" << QList<GridRow>{ok, badCost} << kNo << d << "第2行,成本价必须为数字" << 2
                                       << int(col::ChengBenJia);
    QTest::newRow("cost a number, or none") << "甲" << QList<GridRow>{ok, goodCost} << kNo << d << "" << 0 << 0;
    // 1000000000000 has 13 integer digits, one more than allowed, while the amount 500000000000
    // has 12. The quantity alone breaks the limit.
    QTest::newRow("quantity beyond the capitals") << "甲" << QList<GridRow>{line("P", "螺丝", "1000000000000", "0.5", "500000000000")}
                                                  << kNo << d << "第1行,数量的整数部分不能超过12位" << 1 << 5;
    // The limit is on the magnitude, so the sign does not help: -1e12 has 13 integer digits. Price
    // and amount both exceed it, and the price is the one named.
    QTest::newRow("amount beyond the capitals, negative") << "甲"
                                                          << QList<GridRow>{line("P", "螺丝", "1", "-1e12", "-1e12")}
                                                          << kNo << d << "第1行,单价的整数部分不能超过12位" << 1 << 6;
    // The upper edge: 12 integer digits and two decimals must still pass, in price and amount
    // alike.
    QTest::newRow("largest amount in capitals") << "甲" << QList<GridRow>{line("P", "螺丝", "1", "999999999999.99",
                                                                               "999999999999.99")}
                                                << kNo << d << "" << 0 << 0;
    // 1e-400 is smaller than a double can hold. It must be refused as not being a number and not
    // slip through as 0.
    QTest::newRow("underflowing exponent") << "甲" << QList<GridRow>{line("P", "螺丝", "1e-400", "1", "1")} << kNo << d
                                           << "第1行,数量必须为数字" << 1 << 5;
    // A number made of blanks counts as empty, just like the blank customer name in the first
    // case.
    QTest::newRow("empty number") << "甲" << QList<GridRow>{ok} << "  " << d << "请填写送货单号!" << 0 << 0;
    // The text has the right form but names a day that February does not have, so checking the
    // pattern alone would not be enough.
    QTest::newRow("no such day") << "甲" << QList<GridRow>{ok} << kNo << "2024-02-30"
                                 << "送货日期“2024-02-30”不是有效的日期，请按 yyyy-mm-dd 填写。" << 0 << 0;
    QTest::newRow("short date is fine") << "甲" << QList<GridRow>{ok} << kNo << "2024/2/3" << "" << 0 << 0;
}

// Asks check_input directly, with nothing staged or saved beforehand, so the answers do not depend
// on earlier steps.
void TestNoteStore::validation()
{
    QFETCH(QString, customer);
    QFETCH(QList<GridRow>, rows);
    QFETCH(QString, number);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(int, row);
    QFETCH(int, column);
    test::TestEnv env;
    NoteHeader h = header(number);
    h.customerName = customer;
    h.deliveryDate = date;
    const auto problem = NoteStore(env.db()).check_input(h, rows);
    if (message.isEmpty()) {
        QVERIFY(!problem);
        return;
    }
    QVERIFY(problem);
    QCOMPARE(problem->message, message);
    // Problems with a header field have no grid position to compare, so row and column are checked
    // for cell problems only.
    if (problem->target == InputProblem::Cell) {
        QCOMPARE(problem->row, row);
        QCOMPARE(problem->column, column);
    }
}

// Saves a new note, marks it as signed back, then saves it again with a changed remark. The
// apostrophes in the customer and product names would break any SQL that pasted values into its
// text.
void TestNoteStore::newNoteSavesUnprintedAndResaveKeepsState()
{
    test::TestEnv env;
    Database& db = env.db();
    NoteStore store(db);
    NoteHeader h = header();
    h.customerName = QStringLiteral("O'Brien 五金");
    // Written without leading zeros on purpose; the store has to write it as 2024-03-05.
    h.deliveryDate = QStringLiteral("2024-3-5");
    const auto rows = stage(db, {line("P1", "螺丝", "2", "1.5", "3"), line("P2", "螺母 'M8'", "2.5", "4", "10")});
    QVERIFY(store.saveDanJu(h, rows, false, QStringLiteral("1")).saved());
    QCOMPARE(db.scalar(QStringLiteral("select 单据状态 from T_开单_主信息 where 送货单号 = ?"), {kNo}).toString(),
             zhuangtai::WeiDaYin);
    QCOMPARE(db.scalar(QStringLiteral("select 客户名称 from T_开单_主信息")).toString(), h.customerName);
    QCOMPARE(db.scalar(QStringLiteral("select 送货日期 from T_开单_主信息")).toString(), QStringLiteral("2024-03-05"));
    // The totals are the lines' sums, whatever the labels said.
    QCOMPARE(db.scalar(QStringLiteral("select 数量 from T_开单_主信息")).toDouble(), 4.5);
    // 2 + 2.5 gives 4.5 and 3 + 10 gives 13, while the header passed in said 3.00 and 30.00.
    QCOMPARE(db.scalar(QStringLiteral("select 金额 from T_开单_主信息")).toDouble(), 13.0);
    QCOMPARE(db.scalar(QStringLiteral("select 金额大写 from T_开单_主信息")).toString(), getDaXie(13.0));
    QCOMPARE(count(db, QStringLiteral("T_开单_明细"), QStringLiteral("where 送货单号 = ?"), {kNo}), 2);
    QCOMPARE(db.scalar(QStringLiteral("select 数量 from T_开单_明细 where 产品编号 = 'P2'")).toDouble(), 2.5);
    // A successful save uses up the staged lines of the note.
    QCOMPARE(count(db, QStringLiteral("T_开单_明细_temp")), 0);

    // A stored note re-saved keeps its state and stamps.
    setNoteState(db, zhuangtai::YiQianHui, kNo);
    h.remark = QStringLiteral("改过");
    // Staging is empty by now, so the rows passed are the stored lines with their own 序号 as keys.
    // The argument true marks the note as one that already exists; with false the number would be
    // refused as taken.
    QVERIFY(store.saveDanJu(h, shown(db), true, QStringLiteral("1")).saved());
    QCOMPARE(db.scalar(QStringLiteral("select 单据状态 from T_开单_主信息")).toString(), zhuangtai::YiQianHui);
    QVERIFY(!db.scalar(QStringLiteral("select 签回时间 from T_开单_主信息")).toString().isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("select 备注 from T_开单_主信息")).toString(), QStringLiteral("改过"));
    QCOMPARE(count(db, QStringLiteral("T_开单_主信息")), 1);
    QCOMPARE(count(db, QStringLiteral("T_开单_明细")), 2);
    QCOMPARE(test::notesNotMatchingTheirLines(db), QStringList());
}

// Operator 2 lacks the right to change stored notes but may still create new ones. The refused
// save must leave the stored header and the staged line as they were, so that user 1 can then save
// the very same grid.
void TestNoteStore::rightToChangeStoredNotes()
{
    test::TestEnv env;
    Database& db = env.db();
    NoteStore store(db);
    denyForOperator2(db, QStringLiteral("送货单列表"), QStringLiteral("修改单据"));
    const auto rows = stage(db, {line("P1", "螺丝", "2", "1.5", "3")});
    QVERIFY(store.saveDanJu(header(), rows, false, QStringLiteral("2")).saved()); // new notes: allowed

    // The stored line and a new one below it.
    const QList<GridRow> grid = shown(db) + stage(db, {GridRow(col::Count), line("P1", "螺丝", "9", "1.5", "13.5")}).mid(1);
    // Emptied first, so the check below sees just what the refused save would have shown.
    env.prompt.clear();
    NoteHeader h = header();
    h.remark = QStringLiteral("改过");
    const SaveResult refused = store.saveDanJu(h, grid, true, QStringLiteral("2"));
    QVERIFY(!refused.saved());
    // A missing right is answered by its own flag, and the window decides what to tell the
    // operator.
    QVERIFY(refused.noRight);
    QVERIFY(env.prompt.shown.isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("select 备注 from T_开单_主信息")).toString(), QString());
    // The blank row staged in front of the new line, there to push it to grid position 2, adds no
    // staged line. The one counted here is the line with quantity 9.
    QCOMPARE(count(db, QStringLiteral("T_开单_明细_temp")), 1); // nothing lost

    // The administrator (id 1) passes.
    QVERIFY(store.saveDanJu(h, grid, true, QStringLiteral("1")).saved());
    QCOMPARE(db.scalar(QStringLiteral("select 备注 from T_开单_主信息")).toString(), QStringLiteral("改过"));
    // The stored 3 plus the added 13.5.
    QCOMPARE(db.scalar(QStringLiteral("select 金额 from T_开单_主信息")).toDouble(), 16.5);
    QCOMPARE(test::notesNotMatchingTheirLines(db), QStringList());
}

// A second new note under a stored number must be refused without touching the first note or the
// lines staged for the second.
void TestNoteStore::numberOfAStoredNoteIsNotTakenByANewOne()
{
    test::TestEnv env;
    Database& db = env.db();
    NoteStore store(db);
    QVERIFY(store.saveDanJu(header(), stage(db, {line("P1", "螺丝", "1", "1", "1")}), false, QStringLiteral("1")).saved());

    // The first save emptied the staging table, so key -1 is free to be used again here.
    const auto rows = stage(db, {line("P9", "垫片", "5", "2", "10")});
    env.prompt.clear();
    NoteHeader other = header();
    other.customerName = QStringLiteral("乙公司");
    const SaveResult refused = store.saveDanJu(other, rows, false, QStringLiteral("1"));
    QVERIFY(!refused.saved());
    QVERIFY(refused.refusal.contains(kNo));
    QCOMPARE(db.scalar(QStringLiteral("select 客户名称 from T_开单_主信息")).toString(), QStringLiteral("甲公司"));
    QCOMPARE(count(db, QStringLiteral("T_开单_明细")), 1);
    // The refused note's line stays staged, so the operator can pick another number without typing
    // it again.
    QCOMPARE(count(db, QStringLiteral("T_开单_明细_temp")), 1);
}

namespace {
// Runs another connection's save of the same new number at the moment this
// connection's save starts its transaction, the narrowest gap two program
// copies could meet in.
struct RivalSave {
    // Not owned. The connection has to stay open for as long as the trace is installed.
    Database* rival = nullptr;
    QList<GridRow> rows;
    // Set before the rival's save begins, so that the rival saves once, however many transactions
    // the traced connection starts.
    bool ran = false;
    SaveResult saved;
    // Has the signature sqlite3_trace_v2 expects. The context is the RivalSave registered with it,
    // and for a statement trace the third argument is the prepared statement.
    static int onStatement(unsigned, void* context, void* statement, void*)
    {
        auto* self = static_cast<RivalSave*>(context);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        // SQLite reports a statement as it begins to run, so the BEGIN has not taken effect yet
        // and the rival can still get the write lock.
        if (!self->ran && sql && QByteArray(sql).startsWith("BEGIN")) {
            self->ran = true;
            // Runs to its end inside the callback, so the rival's note is committed before the
            // traced connection's BEGIN goes on.
            self->saved = NoteStore(*self->rival).saveDanJu(header(), self->rows, false, QStringLiteral("1"));
        }
        return 0;
    }
};
} // namespace

// Two connections save different customers under one number. A check for the number made before
// the transaction starts would find it free, since the rival commits just after that; the answer
// has to come from inside the transaction.
void TestNoteStore::twoWritersNeverBothStoreOneNumber()
{
    test::TestEnv env;
    Database& mine = env.db();
    // A second connection under its own name, opened on the same database file as the first.
    Database rival(QStringLiteral("rival_writer"));
    QVERIFY(rival.open(env.path(QStringLiteral("db.mdb"))));
    RivalSave hook;
    hook.rival = &rival;
    // Staged once and used by both saves: the rival finds the lines although they were staged
    // through the other connection.
    hook.rows = stage(mine, {line("P1", "螺丝", "1", "1", "1")});
    QVERIFY(mine.nativeHandle());
    sqlite3_trace_v2(mine.nativeHandle(), SQLITE_TRACE_STMT, &RivalSave::onStatement, &hook);
    NoteHeader other = header();
    other.customerName = QStringLiteral("乙公司");
    const SaveResult mineSaved = NoteStore(mine).saveDanJu(other, hook.rows, false, QStringLiteral("1"));
    // Taken off before the first check, because a failing QVERIFY returns at once. The hook lives
    // on the stack and is destroyed before the connection, which would otherwise keep a pointer to
    // it.
    sqlite3_trace_v2(mine.nativeHandle(), 0, nullptr, nullptr);

    QVERIFY(hook.ran);
    QVERIFY(hook.saved.saved());
    QVERIFY(!mineSaved.saved());
    // The rival's save has already used up the staged line, yet the answer must be the taken
    // number and not a line that was not staged.
    QCOMPARE(mineSaved.refusal, QStringLiteral("送货单号“%1”已经存在，请换一个单号再保存。").arg(kNo));
    QVERIFY(!mineSaved.error);
    QCOMPARE(count(mine, QStringLiteral("T_开单_主信息"), QStringLiteral("where 送货单号 = ?"), {kNo}), 1);
    // 甲公司 is the rival's customer; the refused save carried 乙公司.
    QCOMPARE(mine.scalar(QStringLiteral("select 客户名称 from T_开单_主信息")).toString(), QStringLiteral("甲公司"));
    QCOMPARE(count(mine, QStringLiteral("T_开单_明细")), 1);
    QVERIFY(!mine.inTransaction());
}

void TestNoteStore::capitalsRefusalIsNeverStored()
{
    // Lines that each fit can still add up to a total the capitals cannot
    // write; the refusal text never becomes the stored 金额大写.
    test::TestEnv env;
    Database& db = env.db();
    // Each amount has 12 integer digits and passes by itself, but together they make
    // 1200000000000, which has 13.
    const auto rows = stage(db, {line("P1", "螺丝", "1", "600000000000", "600000000000"),
                                 line("P2", "螺母", "1", "600000000000", "600000000000")});
    NoteHeader h = header();
    h.amount = QStringLiteral("1200000000000.00");
    h.capitals = getDaXie(1.2e12);
    QCOMPARE(h.capitals, daXieTooLongText());
    const auto problem = NoteStore(db).check_input(h, rows);
    QVERIFY(problem);
    QCOMPARE(problem->message, QStringLiteral("合计金额的整数部分不能超过12位，无法写成大写金额。"));
    QVERIFY(!NoteStore(db).saveDanJu(h, rows, false, QStringLiteral("1")).saved());
    // With the capitals blank the save must still be refused, so the refusal has to come from the
    // sum of the lines and not from the text in the header.
    h.capitals.clear();
    QVERIFY(!NoteStore(db).saveDanJu(h, rows, false, QStringLiteral("1")).saved());
    QCOMPARE(count(db, QStringLiteral("T_开单_主信息")), 0);
    QCOMPARE(count(db, QStringLiteral("T_开单_明细_temp")), 2);
}

// Twenty lines are saved while a trigger rejects the fifteenth. Nothing of the note may remain,
// and the same rows must then save without being staged again.
void TestNoteStore::failureInTheMiddleLeavesEverythingAndRetrySavesOnce()
{
    test::TestEnv env;
    Database& db = env.db();
    NoteStore store(db);
    QList<GridRow> rows;
    for (int i = 1; i <= 20; ++i)
        rows << line(QStringLiteral("P%1").arg(i), QStringLiteral("产品%1").arg(i), QStringLiteral("1"),
                     QStringLiteral("2"), QStringLiteral("2"));
    rows = stage(db, rows);
    // Switches on remembering of customers, so that the empty customer table further down shows
    // that a failed save does not remember one either.
    test::setSetting(db, QStringLiteral("记忆客户"), QStringLiteral("-1"));
    // raise(abort) undoes the failing statement but leaves the transaction open. Ending it is up
    // to the store, which the inTransaction check below covers.
    db.exec(QStringLiteral("create trigger fail15 before insert on T_开单_明细 when new.产品编号 = 'P15' "
                           "begin select raise(abort, '第15行写不进去'); end"));
    const SaveResult failed = store.saveDanJu(header(), rows, false, QStringLiteral("1"));
    QVERIFY(!failed.saved());
    QVERIFY(failed.error);
    // The error names the step that failed and carries the database's own text, which here is the
    // trigger's message.
    QCOMPARE(failed.error->procedure, QStringLiteral("saveMX"));
    QVERIFY(failed.error->withParams);
    QVERIFY2(failed.error->text.contains(QStringLiteral("第15行写不进去")), qPrintable(failed.error->text));
    QCOMPARE(count(db, QStringLiteral("T_开单_主信息")), 0);
    QCOMPARE(count(db, QStringLiteral("T_开单_明细")), 0);
    QCOMPARE(count(db, QStringLiteral("T_开单_明细_temp")), 20);
    QCOMPARE(count(db, QStringLiteral("DT_客户档案")), 0);
    QVERIFY(!db.inTransaction());

    db.exec(QStringLiteral("drop trigger fail15"));
    QVERIFY(store.saveDanJu(header(), rows, false, QStringLiteral("1")).saved());
    QCOMPARE(count(db, QStringLiteral("T_开单_明细"), QStringLiteral("where 送货单号 = ?"), {kNo}), 20);
    QCOMPARE(count(db, QStringLiteral("T_开单_明细_temp")), 0);
    // One customer after two attempts: the failed one left nothing behind.
    QCOMPARE(count(db, QStringLiteral("DT_客户档案")), 1);
}

// Works on a stored note through staging: one line is changed under its stored key, one deleted
// and one added, then all three reach the store in a single save.
void TestNoteStore::changedAndDeletedLinesReachTheStore()
{
    test::TestEnv env;
    Database& db = env.db();
    NoteStore store(db);
    QVERIFY(store.saveDanJu(header(),
                            stage(db, {line("P1", "螺丝", "1", "1", "1"), line("P2", "螺母", "2", "2", "4")}),
                            false, QStringLiteral("1")).saved());
    const auto stored = store.lines(kNo);
    QCOMPARE(stored.size(), 2);
    const QString key1 = stored[0].value(QStringLiteral("序号")).toString();
    const QString key2 = stored[1].value(QStringLiteral("序号")).toString();

    // Change line 1, delete line 2, add a third.
    GridRow changed = line("P1", "螺丝", "7", "1", "7");
    // The stored 序号 as key makes this a change to the existing line. A negative key, as on the
    // added line below, makes a new one.
    changed[col::XuHao] = key1;
    StagingStore s(db);
    s.stage(changed, 1, kNo);
    s.del_line(key2.toLongLong(), kNo);
    GridRow added = line("P3", "垫片", "3", "1", "3");
    added[col::XuHao] = QStringLiteral("-1");
    s.stage(added, 3, kNo);
    // The blank row stands where the deleted line was. It counts as no line, so it neither blocks
    // the save nor is stored.
    QVERIFY(store.saveDanJu(header(), {changed, GridRow(col::Count), added}, true, QStringLiteral("1")).saved());

    const auto after = store.lines(kNo);
    QCOMPARE(after.size(), 2);
    // The changed line keeps its 序号 and so also its place ahead of the new line.
    QCOMPARE(after[0].value(QStringLiteral("序号")).toString(), key1);
    QCOMPARE(after[0].value(QStringLiteral("数量")).toDouble(), 7.0);
    QCOMPARE(after[1].value(QStringLiteral("产品编号")).toString(), QStringLiteral("P3"));
}

void TestNoteStore::failedExistenceCheckWritesNothing()
{
    // When the store cannot tell whether the number is taken, nothing is
    // written: never lines without their header.
    test::TestEnv env;
    Database& db = env.db();
    const auto rows = stage(db, {line("P1", "螺丝", "1", "1", "1")});
    // With the table renamed, the query for the number fails outright, which is different from
    // finding no such note.
    db.exec(QStringLiteral("alter table T_开单_主信息 rename to 主信息_挪走"));
    const SaveResult failed = NoteStore(db).saveDanJu(header(), rows, false, QStringLiteral("1"));
    QVERIFY(!failed.saved());
    QVERIFY(failed.error);
    QCOMPARE(failed.error->procedure, QStringLiteral("YesNoDanHao"));
    QVERIFY(!failed.error->withParams);
    QCOMPARE(count(db, QStringLiteral("T_开单_明细")), 0);
    QCOMPARE(count(db, QStringLiteral("T_开单_明细_temp")), 1);
}

// Pairs of staged lines and grid rows, with the refusal expected when they differ. The column
// "unstaged" holds the keys of lines whose last staging write failed.
void TestNoteStore::storedLinesAreTheGridsLines_data()
{
    QTest::addColumn<QList<GridRow>>("staged"); // staged in order, as grid rows 1, 2, ...
    QTest::addColumn<QList<GridRow>>("grid");
    QTest::addColumn<QList<qint64>>("unstaged");
    QTest::addColumn<QString>("message");

    const auto keyed = [](GridRow r, const char* key) {
        r[col::XuHao] = QString::fromUtf8(key);
        return r;
    };
    // These two share key -1 but differ in quantity and amount. The message expected names the
    // quantity, the first column that differs.
    const GridRow two = keyed(line("P1", "螺丝", "2", "10", "20"), "-1");
    const GridRow five = keyed(line("P1", "螺丝", "5", "10", "50"), "-1");
    const GridRow nut = keyed(line("P2", "螺母", "1", "3", "3"), "-2");
    GridRow costed = two;
    costed[col::ChengBenJia] = QStringLiteral("5");
    // Carries the key of a line that is staged in full, though the grid row is no longer complete.
    // Skipping it as a blank row would store a line the grid does not show.
    GridRow specOnly(col::Count);
    specOnly[col::GuiGe] = QStringLiteral("M8");
    specOnly[col::XuHao] = QStringLiteral("-1");

    QTest::newRow("grid changed after its line was staged")
        << QList<GridRow>{two} << QList<GridRow>{five} << QList<qint64>{}
        << "第1行的数量与暂存的明细不一致，请重新输入该行后再保存。";
    QTest::newRow("a column that is not shown counts as well")
        << QList<GridRow>{two} << QList<GridRow>{costed} << QList<qint64>{}
        << "第1行的成本价与暂存的明细不一致，请重新输入该行后再保存。";
    QTest::newRow("a line never staged")
        << QList<GridRow>{two} << QList<GridRow>{two, nut} << QList<qint64>{}
        << "第2行的明细没有暂存，请重新输入该行后再保存。";
    // Staged lines and grid agree here. The key -2 alone must cause the refusal, since what is
    // staged may be older than what the operator typed last.
    QTest::newRow("a staging write failed since")
        << QList<GridRow>{two, nut} << QList<GridRow>{two, nut} << QList<qint64>{-2}
        << "第2行的明细没有暂存成功，请改正该行后再保存。";
    QTest::newRow("a staged line the grid no longer shows as one")
        << QList<GridRow>{two, nut} << QList<GridRow>{specOnly, nut} << QList<qint64>{}
        << "第1行已不是完整的一行，它原来的明细还在暂存中，请补全或删除该行后再保存。";
    QTest::newRow("nothing staged at all")
        << QList<GridRow>{} << QList<GridRow>{two} << QList<qint64>{}
        << "第1行的明细没有暂存，请重新输入该行后再保存。";
    QTest::newRow("as shown") << QList<GridRow>{two, nut} << QList<GridRow>{two, nut} << QList<qint64>{} << "";
}

// Stages the rows with the keys from the table and saves the grid against them. Whether the save
// passes or is refused, no transaction may stay open, nothing may be shown, and every stored note
// must match its lines.
void TestNoteStore::storedLinesAreTheGridsLines()
{
    QFETCH(QList<GridRow>, staged);
    QFETCH(QList<GridRow>, grid);
    QFETCH(QList<qint64>, unstaged);
    QFETCH(QString, message);
    test::TestEnv env;
    Database& db = env.db();
    StagingStore s(db);
    for (int i = 0; i < staged.size(); ++i)
        s.stage(staged[i], i + 1, kNo);
    // Labels that lag behind the grid never reach the header.
    NoteHeader h = header();
    h.quantity = QStringLiteral("99.00");
    const SaveResult result = NoteStore(db).saveDanJu(h, grid, false, QStringLiteral("1"),
                                                      QSet<qint64>(unstaged.cbegin(), unstaged.cend()));
    QCOMPARE(test::notesNotMatchingTheirLines(db), QStringList());
    QVERIFY(!db.inTransaction());
    QVERIFY(env.prompt.shown.isEmpty());
    QCOMPARE(result.refusal, message);
    if (message.isEmpty()) {
        QVERIFY(result.saved());
        QCOMPARE(count(db, QStringLiteral("T_开单_明细")), grid.size());
        // 2 + 1 from the lines, not the 99.00 put into the header above.
        QCOMPARE(db.scalar(QStringLiteral("select 数量 from T_开单_主信息")).toDouble(), 3.0);
        return;
    }
    QVERIFY(!result.saved());
    QCOMPARE(count(db, QStringLiteral("T_开单_主信息")), 0);
    QCOMPARE(count(db, QStringLiteral("T_开单_明细")), 0);
    QCOMPARE(count(db, QStringLiteral("T_开单_明细_temp")), staged.size()); // nothing lost
}

void TestNoteStore::untouchedStoredLinesPassAsShown()
{
    // Lines written before staging filled every column (no 折扣 or 成本价,
    // untrimmed text, a quantity shown in another format) are the grid's
    // lines as loaded: a header change saves without a refusal.
    test::TestEnv env;
    Database& db = env.db();
    db.exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 单据状态, 数量, 金额) values (?, '甲公司', '未打印', 1, 1)"),
            {kNo});
    db.exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额) "
                           "values (?, 'P1', ' 螺丝 ', '个', 2.555, 0.1, 0.2555)"),
            {kNo});
    db.exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额, 成本价, 折扣) "
                           "values (?, 'P2', '螺母', '个', 3, 2, 6, '', null)"),
            {kNo});
    // Nothing is staged here, so the grid rows are compared with the stored lines themselves.
    QVERIFY(NoteStore(db).saveDanJu(header(), shown(db), true, QStringLiteral("1")).saved());
    QVERIFY(env.prompt.shown.isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("select 数量 from T_开单_主信息")).toDouble(), 5.555); // the exact sum
    // 0.2555 + 6 is 6.2555, stored rounded to two decimals, while the quantity 2.555 + 3 above
    // keeps all three of its own.
    QCOMPARE(db.scalar(QStringLiteral("select 金额 from T_开单_主信息")).toDouble(), 6.26);
    QCOMPARE(test::notesNotMatchingTheirLines(db), QStringList());
}

// rewriteHeader is what printing uses. It needs a note that is already stored, and a grid that
// agrees with the note's lines, just as a save does.
void TestNoteStore::printRewriteNeedsAStoredNote()
{
    test::TestEnv env;
    Database& db = env.db();
    NoteStore store(db);
    const auto rows = stage(db, {line("P1", "螺丝", "2", "10", "20")});
    // A note never saved: the header update changes no row, and is refused.
    const SaveResult unsaved = store.rewriteHeader(header(), rows, QStringLiteral("1"));
    QVERIFY(!unsaved.saved());
    QCOMPARE(unsaved.refusal, QStringLiteral("送货单号“%1”的单据还没有保存，请先保存单据。").arg(kNo));
    QCOMPARE(count(db, QStringLiteral("T_开单_主信息")), 0);

    QVERIFY(store.saveDanJu(header(), rows, false, QStringLiteral("1")).saved());
    env.prompt.clear();
    NoteHeader h = header();
    h.remark = QStringLiteral("打印前改过");
    // The grid shows a quantity that never reached the store: refused.
    QList<GridRow> grid = shown(db);
    // Changes the copy in memory only; neither the staged nor the stored line knows of it.
    grid[0][col::ShuLiang] = QStringLiteral("5");
    const SaveResult differs = store.rewriteHeader(h, grid, QStringLiteral("1"));
    QVERIFY(!differs.saved());
    QCOMPARE(differs.refusal, QStringLiteral("第1行的数量与暂存的明细不一致，请重新输入该行后再保存。"));
    QCOMPARE(db.scalar(QStringLiteral("select 备注 from T_开单_主信息")).toString(), QString());
    QVERIFY(store.rewriteHeader(h, shown(db), QStringLiteral("1")).saved());
    QCOMPARE(db.scalar(QStringLiteral("select 备注 from T_开单_主信息")).toString(), h.remark);
    QCOMPARE(test::notesNotMatchingTheirLines(db), QStringList());
}

void TestNoteStore::printRewriteAsksTheRightsOfASave_data()
{
    QTest::addColumn<QString>("deniedModule");
    QTest::addColumn<QString>("deniedRight");
    QTest::addColumn<bool>("changed"); // the window changed the header
    // The answer expected from saved(). For an unchanged header true means that the call succeeds,
    // although the table is left as it was.
    QTest::addColumn<bool>("written");
    QTest::newRow("no 修改单据, changed") << "送货单列表" << "修改单据" << true << false;
    QTest::newRow("no 填制单据, changed") << "送货开单" << "填制单据" << true << false;
    QTest::newRow("no 修改单据, as stored") << "送货单列表" << "修改单据" << false << true;
    QTest::newRow("no 填制单据, as stored") << "送货开单" << "填制单据" << false << true;
    // The control case: lacking a right that a save does not ask for must not stop the rewrite.
    QTest::newRow("no 删除单据, changed") << "送货单列表" << "删除单据" << true << true;
}

// Printing rewrites the header: a header the operator changed is written only
// with the rights a save asks, one left as stored needs none (and is written
// as it was).
void TestNoteStore::printRewriteAsksTheRightsOfASave()
{
    QFETCH(QString, deniedModule);
    QFETCH(QString, deniedRight);
    QFETCH(bool, changed);
    QFETCH(bool, written);
    test::TestEnv env;
    Database& db = env.db();
    NoteStore store(db);
    NoteHeader h = header();
    // An empty text and Null look the same in the window, but writing the header again would turn
    // the Null into an empty text. This makes an unneeded write visible.
    h.contact = QStringLiteral(""); // stored as an empty text, then set to Null below
    QVERIFY(store.saveDanJu(h, stage(db, {line("P1", "螺丝", "2", "10", "20")}), false, QStringLiteral("1")).saved());
    db.exec(QStringLiteral("update T_开单_主信息 set 联系人 = null"));
    denyForOperator2(db, deniedModule, deniedRight);
    const auto dump = [&db] { return db.rows(QStringLiteral("select * from T_开单_主信息")); };
    // Taken after the Null has been set and before the rewrite, so any difference comes from the
    // rewrite alone.
    const auto before = dump();
    if (changed)
        h.remark = QStringLiteral("打印前改过");
    env.prompt.clear();
    // Operator 2, whose right was denied above; the note itself was saved by user 1.
    const SaveResult r = store.rewriteHeader(h, shown(db), QStringLiteral("2"));
    QCOMPARE(r.saved(), written);
    QCOMPARE(r.noRight, !written);
    QVERIFY(r.refusal.isEmpty());
    QVERIFY(env.prompt.shown.isEmpty());
    // The stored header may differ in one case only: the operator changed it and had the rights.
    // With 修改单据 denied and a change made, written is false and the table must equal the earlier
    // copy.
    QCOMPARE(dump() == before, !(written && changed));
    QCOMPARE(db.scalar(QStringLiteral("select 备注 from T_开单_主信息")).toString(),
             written && changed ? QStringLiteral("打印前改过") : QString());
    // A header as stored is not written again (its Null stays a Null).
    QCOMPARE(db.scalar(QStringLiteral("select 联系人 from T_开单_主信息")).isNull(), !(written && changed));
}

// Each row breaks one step of a save and names the step that must be reported. A customer or
// product that cannot be remembered does not fail the save, while lines that cannot be stored do.
void TestNoteStore::failuresAreAnsweredNotShown_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<bool>("withParams");

    // Builds a trigger that rejects every insert into the given table.
    const auto refuse = [](const char* table) {
        return QStringLiteral("create trigger refuse before insert on %1 begin select raise(abort, '写不进去'); end")
            .arg(QString::fromUtf8(table));
    };
    QTest::newRow("customer not remembered") << "记忆客户" << refuse("DT_客户档案") << true << "insertKeHu" << false;
    QTest::newRow("product not remembered") << "记忆产品" << refuse("DT_产品档案") << true << "insertCP" << false;
    QTest::newRow("lines not stored") << "" << refuse("T_开单_明细") << false << "saveMX" << true;
    // Only the error: an unanswered existence check is no "number taken".
    QTest::newRow("existence unknown") << "" << QStringLiteral("alter table T_开单_主信息 rename to 主信息_挪走")
                                       << false << "YesNoDanHao" << false;
}

void TestNoteStore::failuresAreAnsweredNotShown()
{
    // The store shows nothing: a message waiting while its transaction is
    // open would block every other user. The window shows what it answers.
    QFETCH(QString, setting);
    QFETCH(QString, sql);
    QFETCH(bool, saved);
    QFETCH(QString, procedure);
    QFETCH(bool, withParams);
    test::TestEnv env;
    Database& db = env.db();
    const auto rows = stage(db, {line("P1", "螺丝", "1", "1", "1")});
    if (!setting.isEmpty())
        test::setSetting(db, setting, QStringLiteral("-1"));
    db.exec(sql);
    const SaveResult result = NoteStore(db).saveDanJu(header(), rows, false, QStringLiteral("1"));
    QCOMPARE(result.saved(), saved);
    QVERIFY(env.prompt.shown.isEmpty());
    QVERIFY(!db.inTransaction());
    QVERIFY(result.refusal.isEmpty());
    QVERIFY(!result.noRight);
    // A failed save reports through error, a successful one through notRemembered. Either way
    // exactly one failure is expected, and no refusal or missing right beside it.
    const QList<StoreError> errors = result.error ? QList<StoreError>{*result.error} : result.notRemembered;
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().procedure, procedure);
    QCOMPARE(errors.first().withParams, withParams);
    QVERIFY(!errors.first().text.isEmpty());
    // The note stays stored even though remembering its customer or product failed.
    if (saved)
        QCOMPARE(count(db, QStringLiteral("T_开单_明细")), 1);
}

// "-1" switches remembering on. "0", a missing row and also "1" leave it off, as the last case
// shows for customers.
void TestNoteStore::remembering_data()
{
    QTest::addColumn<QString>("customerSetting");
    QTest::addColumn<QString>("productSetting");
    QTest::addColumn<int>("customersAdded");
    QTest::addColumn<QStringList>("productsAdded");
    QTest::newRow("both on") << "-1" << "-1" << 1 << QStringList{"新螺丝", "新垫片"};
    QTest::newRow("switched off by 0") << "0" << "0" << 0 << QStringList{};
    QTest::newRow("missing rows") << "" << "" << 0 << QStringList{};
    QTest::newRow("only products") << "1" << "-1" << 0 << QStringList{"新螺丝", "新垫片"};
}

void TestNoteStore::remembering()
{
    QFETCH(QString, customerSetting);
    QFETCH(QString, productSetting);
    QFETCH(int, customersAdded);
    QFETCH(QStringList, productsAdded);
    test::TestEnv env;
    Database& db = env.db();
    // Clears both settings first, so that an empty value in the table really means a missing row
    // and not a default.
    db.exec(QStringLiteral("delete from DT_单据参数 where 参数名称 in ('记忆客户', '记忆产品')"));
    if (!customerSetting.isEmpty())
        test::setSetting(db, QStringLiteral("记忆客户"), customerSetting);
    if (!productSetting.isEmpty())
        test::setSetting(db, QStringLiteral("记忆产品"), productSetting);
    // Known by name under another code. The line "X" below has the same name, so it must not be
    // added again.
    db.exec(QStringLiteral("insert into DT_产品档案 (产品编号, 产品名称) values ('OLD', '旧螺母')"));

    // N1 and N2 share the name 新螺丝 with different prices. One product is expected from them, with
    // the code and price of N1.
    GridRow first = line("N1", "新螺丝", "1", "2.5", "2.5");
    first[col::GuiGe] = QStringLiteral("M6");
    const auto rows = stage(db, {first, line("N2", "新螺丝", "1", "9", "9"), line("X", "旧螺母", "1", "1", "1"),
                                 line("N3", "新垫片", "1", "1", "1")});
    NoteHeader h = header();
    // The blanks around name and remark have to be gone from the customer record.
    h.customerName = QStringLiteral(" 新客户 ");
    h.remark = QStringLiteral(" 周末送货 ");
    QVERIFY(NoteStore(db).saveDanJu(h, rows, false, QStringLiteral("1")).saved());

    QCOMPARE(count(db, QStringLiteral("DT_客户档案")), customersAdded);
    if (customersAdded) {
        const QSqlRecord c = db.rows(QStringLiteral("select * from DT_客户档案")).first();
        QCOMPARE(c.value(QStringLiteral("客户名称")).toString(), QStringLiteral("新客户"));
        QCOMPARE(c.value(QStringLiteral("备注")).toString(), QStringLiteral("周末送货"));
        // The first letters of the name's pinyin: xin, ke, hu.
        QCOMPARE(c.value(QStringLiteral("拼音码")).toString(), QStringLiteral("XKH"));
        // The note keeps the empty customer id it was saved with.
        QCOMPARE(db.scalar(QStringLiteral("select 客户编号 from T_开单_主信息")).toString(), QString());
        // Known by name: not added twice.
        NoteHeader second = h;
        // A number of its own is needed, because the first one is taken by now; the line is staged
        // under the same new number. The other address checks that a customer is recognised by
        // name alone.
        second.number = QStringLiteral("B-2");
        second.address = QStringLiteral("别的地址");
        QVERIFY(NoteStore(db).saveDanJu(second, stage(db, {first}, second.number), false, QStringLiteral("1")).saved());
        QCOMPARE(count(db, QStringLiteral("DT_客户档案")), 1);
    }
    QStringList names;
    // Leaves out the product put in by the test and reads the others in the order they were added,
    // so the list can be compared directly.
    for (const QSqlRecord& r : db.rows(QStringLiteral("select 产品名称 from DT_产品档案 where 产品编号 <> 'OLD' order by 序号")))
        names << r.value(0).toString();
    QCOMPARE(names, productsAdded);
    if (!productsAdded.isEmpty()) {
        // The first line naming a new product is the one remembered.
        const QSqlRecord p = db.rows(QStringLiteral("select * from DT_产品档案 where 产品名称 = '新螺丝'")).first();
        QCOMPARE(p.value(QStringLiteral("产品编号")).toString(), QStringLiteral("N1"));
        QCOMPARE(p.value(QStringLiteral("单价")).toDouble(), 2.5);
        QCOMPARE(p.value(QStringLiteral("成本价")).toDouble(), 0.0);
        QCOMPARE(p.value(QStringLiteral("规格")).toString(), QStringLiteral("M6"));
        QCOMPARE(p.value(QStringLiteral("状态")).toString(), QStringLiteral("有效"));
    }
}

// Notes are stored in the order B, A, C, and browsing has to follow that order and not the
// alphabet. Going back from C leads to A, then to B, then to nothing.
void TestNoteStore::browsingInCreationOrder()
{
    test::TestEnv env;
    Database& db = env.db();
    NoteStore store(db);
    QCOMPARE(store.previousNumber(QStringLiteral("NEW")), QString()); // no note at all
    // Creation order differs from number order.
    for (const char* no : {"B", "A", "C"})
        db.exec(QStringLiteral("insert into T_开单_主信息 (送货单号) values (?)"), {QString::fromUtf8(no)});
    QCOMPARE(store.previousNumber(QStringLiteral("C")), QStringLiteral("A"));
    QCOMPARE(store.previousNumber(QStringLiteral("A")), QStringLiteral("B"));
    QCOMPARE(store.previousNumber(QStringLiteral("B")), QString());
    // A number that is not stored counts as lying after the last note: back leads to C, and
    // forward leads nowhere.
    QCOMPARE(store.previousNumber(QStringLiteral("NEW")), QStringLiteral("C"));
    QCOMPARE(store.nextNumber(QStringLiteral("B")), QStringLiteral("A"));
    QCOMPARE(store.nextNumber(QStringLiteral("C")), QString());
    QCOMPARE(store.nextNumber(QStringLiteral("NEW")), QString());
    QVERIFY(store.check_dh(QStringLiteral("A")));
    // The number has to match exactly; a leading blank makes it a different one.
    QVERIFY(!store.check_dh(QStringLiteral(" A")));
    QVERIFY(!store.YesNoDanHao(QString()));
}

// Checks the colour, panels and buttons for a state without any database, since stateDisplay is
// static and works from the state's text.
void TestNoteStore::stateDisplays()
{
    // Buttons: 签回, 反签, 作废, 弃废, 收款, 反收款.
    const StateDisplay paid = NoteStore::stateDisplay(zhuangtai::YiShouKuan);
    QVERIFY(paid.known);
    QCOMPARE(paid.color, QColor(0, 0, 255));
    QVERIFY(paid.panelQianHui && paid.panelShouKuan && !paid.panelZuoFei);
    // The arrays follow the button order given above, so a paid note shows 反签, 作废 and 反收款, of
    // which just 反收款 can be pressed. The extra parentheses keep the commas from splitting the
    // macro's arguments.
    QCOMPARE((QList<bool>(paid.shown, paid.shown + 6)), (QList<bool>{false, true, true, false, false, true}));
    QCOMPARE((QList<bool>(paid.enabled, paid.enabled + 6)), (QList<bool>{false, false, false, false, false, true}));

    const StateDisplay voided = NoteStore::stateDisplay(zhuangtai::YiZuoFei);
    // A voided note shows 签回, 弃废 and 收款, with 弃废 the one that can be pressed.
    QCOMPARE((QList<bool>(voided.shown, voided.shown + 6)), (QList<bool>{true, false, false, true, true, false}));
    QCOMPARE((QList<bool>(voided.enabled, voided.enabled + 6)), (QList<bool>{false, false, false, true, false, false}));
    QVERIFY(voided.panelZuoFei && !voided.panelQianHui);

    const StateDisplay fresh = NoteStore::stateDisplay(zhuangtai::WeiDaYin);
    QCOMPARE(fresh.color, QColor(255, 0, 0));
    // A note not yet printed can be signed back or voided, but not yet marked as paid.
    QCOMPARE((QList<bool>(fresh.enabled, fresh.enabled + 6)), (QList<bool>{true, false, true, false, false, false}));
    // A text that is no known state is reported as such through the flag.
    QVERIFY(!NoteStore::stateDisplay(QStringLiteral("别的")).known);
}

// Supplies main(). As the class with Q_OBJECT is declared in this .cpp, the moc output has to be
// included after it, or its meta-object code would be missing.
QTEST_MAIN(TestNoteStore)
#include "tst_notestore.moc"
