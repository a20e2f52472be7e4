// The staging store of unsaved lines: line keys, staging once then updating,
// deletion marks, the unsaved-changes test and the move to a new number.
#include "TestEnv.h"

#include "entry/NoteStore.h"
#include "entry/StagingStore.h"

#include <QSqlRecord>
#include <QTest>

using namespace orl;

namespace {

// The helpers below default to this number, so a test passes a number of its own only when it
// works with a second one.
const QString kNo = QStringLiteral("202410-001");

// A complete line: 产品名称, 数量, 单价, 金额 filled; key in column 9.
GridRow line(const QString& key, const QString& name = QStringLiteral("螺丝"), const QString& qty = QStringLiteral("2"),
             const QString& price = QStringLiteral("1.50"), const QString& amount = QStringLiteral("3.00"))
{
    // Sized to the full column count so that a test can afterwards fill or blank a column by its
    // index, as the tests do with 备注, 单位 and 金额.
    GridRow r(col::Count);
    r[col::ChanPinBianHao] = QStringLiteral("P01");
    r[col::ChanPinMingCheng] = name;
    r[col::ShuLiang] = qty;
    r[col::DanJia] = price;
    r[col::JinE] = amount;
    // The key travels as text. Tests use a negative key such as "-1" for a line that was never
    // saved and a positive one such as "12" for a line that is already stored; deletion treats the
    // two differently.
    r[col::XuHao] = key;
    return r;
}

// Counts with plain SQL instead of asking StagingStore, so that a mistake in the store's own
// queries cannot hide itself from the check.
int stagedCount(Database& db, const QString& no = kNo)
{
    return db.scalar(QStringLiteral("select count(*) from T_开单_明细_temp where 送货单号 = ?"), {no}).toInt();
}

// Returns an empty record when nothing matches. Reading a field of that record gives an invalid
// value, which turns into 0 or an empty text, so checks against filled values still fail when the
// row is absent.
QSqlRecord staged(Database& db, qint64 key, const QString& no = kNo)
{
    // Both conditions are needed: the same key may be staged under several numbers, and new lines
    // of any two notes may both start at -1.
    const auto rows = db.rows(QStringLiteral("select * from T_开单_明细_temp where 序号 = ? and 送货单号 = ?"), {key, no});
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}

} // namespace

// Qt Test runs the private slots one by one and uses a slot ending in _data to feed the slot of
// the same name. Tests that touch the database build their own TestEnv, so their row counts start
// from nothing and do not depend on the order of the slots.
class TestStaging : public QObject {
    Q_OBJECT
private slots:
    void newKeys_data();
    void newKeys();
    void incompleteLinesAreNotStaged_data();
    void incompleteLinesAreNotStaged();
    void stagedOnceThenUpdated();
    void stagingLeavesTheSyncSetting();
    void defaultsAndTextsIntact();
    void numberColumnsMustBeNumbers();
    void stagingTakesWhatTheSaveTakes_data();
    void stagingTakesWhatTheSaveTakes();
    void blankedNewLineLeaves();
    void blankedStoredLineIsMarked();
    void refilledStoredLineLosesItsMark();
    void unsavedChangesAndDiscard();
    void renumberMovesTheLines();
};

// The next key is one below the smallest negative key, or -1 when there is none. Positive keys of
// stored lines have no influence and blank cells are passed over.
void TestStaging::newKeys_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty grid") << QStringList{"", ""} << qint64(-1);
    QTest::newRow("second new line") << QStringList{"-1", ""} << qint64(-2);
    QTest::newRow("stored lines only") << QStringList{"5", "7", ""} << qint64(-1);
    // The smallest key is -3, so the result is -4. The gap at -2 is not filled, and the cell
    // holding one blank counts as empty.
    QTest::newRow("below the smallest") << QStringList{"-1", "-3", "4", " "} << qint64(-4);
}

void TestStaging::newKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(qint64, expected);
    QCOMPARE(StagingStore::newXuHao(keys), expected);
    // Text that is neither blank nor a number raises an error instead of being skipped like a
    // blank cell.
    QVERIFY_THROWS_EXCEPTION(DbError, StagingStore::newXuHao({QStringLiteral("x1")}));
}

// Each row names one of the four columns a line needs before it may be staged; the test blanks
// that one and leaves the other three filled.
void TestStaging::incompleteLinesAreNotStaged_data()
{
    QTest::addColumn<int>("blankColumn");
    QTest::newRow("产品名称") << int(col::ChanPinMingCheng);
    QTest::newRow("数量") << int(col::ShuLiang);
    QTest::newRow("单价") << int(col::DanJia);
    QTest::newRow("金额 blanks only") << int(col::JinE);
}

void TestStaging::incompleteLinesAreNotStaged()
{
    QFETCH(int, blankColumn);
    test::TestEnv env;
    StagingStore s(env.db());
    GridRow r = line(QStringLiteral("-1"));
    // Two blanks instead of an empty text: the completeness test has to trim, or this line would
    // pass as filled.
    r[blankColumn] = QStringLiteral("  ");
    // An incomplete line is an ordinary result while the operator is still typing, so it comes
    // back as a value and not as an exception.
    QCOMPARE(s.stage(r, 1, kNo), StagingStore::Staged::NotFull);
    QCOMPARE(stagedCount(env.db()), 0);
    // A half-typed line alone does not count as an unsaved change.
    QVERIFY(!s.check_temp_db(kNo));
}

void TestStaging::stagedOnceThenUpdated()
{
    test::TestEnv env;
    StagingStore s(env.db());
    QCOMPARE(s.stage(line(QStringLiteral("-1")), 3, kNo), StagingStore::Staged::Inserted);
    // Same key and number as before, so the existing row is changed. Row 5 is passed on purpose:
    // the check of 行号 below expects the 3 of the first call.
    QCOMPARE(s.stage(line(QStringLiteral("-1"), QStringLiteral("螺母"), QStringLiteral("4"), QStringLiteral("1.5"),
                          QStringLiteral("6")),
                     5, kNo),
             StagingStore::Staged::Updated);
    QCOMPARE(s.stage(line(QStringLiteral("-2")), 4, kNo), StagingStore::Staged::Inserted);
    QCOMPARE(stagedCount(env.db()), 2);
    const QSqlRecord r = staged(env.db(), -1);
    QCOMPARE(r.value(QStringLiteral("产品名称")).toString(), QStringLiteral("螺母"));
    QCOMPARE(r.value(QStringLiteral("数量")).toDouble(), 4.0);
    QCOMPARE(r.value(QStringLiteral("金额")).toDouble(), 6.0);
    QCOMPARE(r.value(QStringLiteral("行号")).toInt(), 3); // an update keeps the first row
    // A line that becomes incomplete keeps its last staged state.
    GridRow incomplete = line(QStringLiteral("-1"));
    // The product name in this line is the default 螺丝, while the staged row says 螺母. Finding 螺母
    // afterwards proves that nothing of the incomplete line was written.
    incomplete[col::JinE].clear();
    QCOMPARE(s.stage(incomplete, 3, kNo), StagingStore::Staged::NotFull);
    QCOMPARE(staged(env.db(), -1).value(QStringLiteral("产品名称")).toString(), QStringLiteral("螺母"));
    // The same key under another number is another staged row.
    QCOMPARE(s.stage(line(QStringLiteral("-1")), 1, QStringLiteral("X")), StagingStore::Staged::Inserted);
}

void TestStaging::stagingLeavesTheSyncSetting()
{
    // Staging writes skip the disk sync on their own; every other commit
    // of the connection stays synced, and a transaction keeps its setting.
    test::TestEnv env;
    Database& db = env.db();
    StagingStore s(db);
    const QVariant full = db.scalar(QStringLiteral("PRAGMA synchronous"));
    // In SQLite 2 means FULL. Without this check the comparisons below would also pass on a
    // connection that had never synced fully.
    QCOMPARE(full.toInt(), 2);
    // The four calls take four different write paths: insert, update, removal of a new line, and a
    // marker row for a stored line that was not staged. The setting must be back in place after
    // them.
    s.stage(line(QStringLiteral("-1")), 1, kNo);
    s.stage(line(QStringLiteral("-1"), QStringLiteral("螺母")), 1, kNo);
    s.del_line(-1, kNo);
    s.del_line(7, kNo);
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA synchronous")), full);
    {
        // SQLite does not allow the sync level to be changed inside a transaction, so staging has
        // to work here without touching it. No commit follows, and leaving the block rolls line -2
        // back.
        Transaction tx(db);
        s.stage(line(QStringLiteral("-2")), 2, kNo);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA synchronous")), full);
        // rolled back with the transaction
    }
    // Line -1 was removed by del_line and line -2 went with the rollback, which leaves one row.
    QCOMPARE(stagedCount(db), 1); // the mark of line 7
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA synchronous")), full);
}

void TestStaging::defaultsAndTextsIntact()
{
    test::TestEnv env;
    StagingStore s(env.db());
    // Quotes, a percent sign and a line break would damage a statement put together from text. The
    // value must arrive unchanged except for the trailing line break, which trimming takes away.
    GridRow r = line(QStringLiteral("-1"), QStringLiteral("O'Brien's 10% \"钢\"\r\n"));
    // Only the outer blanks go; the semicolon, dashes and quote inside are kept.
    r[col::BeiZhu] = QStringLiteral("  a;b--'  ");
    r[col::BeiYong7] = QStringLiteral("spare7");
    // The number is padded on both sides, yet the lookup by the bare number must find the row, so
    // insertMX has to trim it before storing.
    s.insertMX(r, 1, QStringLiteral(" ") + kNo + QStringLiteral(" "));
    const QSqlRecord got = staged(env.db(), -1);
    QVERIFY(!got.isEmpty());
    QCOMPARE(got.value(QStringLiteral("产品名称")).toString(), QStringLiteral("O'Brien's 10% \"钢\""));
    QCOMPARE(got.value(QStringLiteral("备注")).toString(), QStringLiteral("a;b--'"));
    // line() leaves cost price and discount unset. They are stored as 0 and 1, not as empty texts.
    QCOMPARE(got.value(QStringLiteral("成本价")).toString(), QStringLiteral("0"));
    QCOMPARE(got.value(QStringLiteral("折扣")).toString(), QStringLiteral("1"));
    QCOMPARE(got.value(QStringLiteral("备用字段7")).toString(), QStringLiteral("spare7"));
    QCOMPARE(got.value(QStringLiteral("行号")).toInt(), 1);
}

void TestStaging::numberColumnsMustBeNumbers()
{
    test::TestEnv env;
    StagingStore s(env.db());
    // A text that merely begins with a digit is refused as a whole; it is not read as 2.
    QVERIFY_THROWS_EXCEPTION(DbError, s.stage(line(QStringLiteral("-1"), QStringLiteral("a"), QStringLiteral("2箱")), 1, kNo));
    // The key column follows the same rule as quantity, price and amount.
    QVERIFY_THROWS_EXCEPTION(DbError, s.stage(line(QStringLiteral("abc")), 1, kNo));
    QCOMPARE(stagedCount(env.db()), 0);
    // A failed update leaves the staged row as it was.
    s.stage(line(QStringLiteral("-1")), 1, kNo);
    // The price is the bad value here, while the name "b" is valid. The name must still be 螺丝
    // afterwards, so a refused update may not write part of its columns.
    QVERIFY_THROWS_EXCEPTION(DbError, s.stage(line(QStringLiteral("-1"), QStringLiteral("b"), QStringLiteral("1"),
                                                   QStringLiteral("x")),
                                              1, kNo));
    QCOMPARE(staged(env.db(), -1).value(QStringLiteral("产品名称")).toString(), QStringLiteral("螺丝"));
}

// Each quantity goes both to the check made before saving and to staging, and one flag gives the
// answer expected from both. A rule changed on one side only makes this test fail.
void TestStaging::stagingTakesWhatTheSaveTakes_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "2" << true;
    QTest::newRow("exponent") << "1e3" << true;
    QTest::newRow("negative") << "-2.5" << true;
    QTest::newRow("largest in capitals") << "999999999999.99" << true;
    // Rounded to two decimals this becomes 1000000000000.00, which has thirteen digits before the
    // point. The limit therefore applies to the rounded value, not to the typed text.
    QTest::newRow("rounds past the capitals") << "999999999999.995" << false;
    QTest::newRow("thirteen digits, negative") << "-1000000000000" << false;
    // The value is too small for a double and would turn into 0, so it is refused instead of being
    // stored as a quantity nobody typed.
    QTest::newRow("underflowing exponent") << "1e-400" << false;
    QTest::newRow("inner minus") << "5-3" << false;
    QTest::newRow("thousands comma") << "1,000" << false;
}

void TestStaging::stagingTakesWhatTheSaveTakes()
{
    // A staged line the save would refuse could never be saved; one the
    // save takes must stage.
    QFETCH(QString, quantity);
    QFETCH(bool, accepted);
    test::TestEnv env;
    // Price and amount stay at 1 whatever the quantity, so the quantity alone decides. The
    // accepted rows also show that neither side compares the amount with quantity times price.
    GridRow row = line(QStringLiteral("-1"), QStringLiteral("螺丝"), quantity, QStringLiteral("1"), QStringLiteral("1"));
    row[col::DanWei] = QStringLiteral("个");
    NoteHeader h;
    h.number = kNo;
    h.customerName = QStringLiteral("甲");
    h.deliveryDate = QStringLiteral("2024-10-01");
    // check_input returns a value only when it objects, hence the negation. The header is filled
    // in so that the line is what gets judged.
    QCOMPARE(!NoteStore(env.db()).check_input(h, {row}).has_value(), accepted);
    StagingStore s(env.db());
    if (accepted) {
        QCOMPARE(s.stage(row, 1, kNo), StagingStore::Staged::Inserted);
    } else {
        QVERIFY_THROWS_EXCEPTION(DbError, s.stage(row, 1, kNo));
        QCOMPARE(stagedCount(env.db()), 0);
    }
}

void TestStaging::blankedNewLineLeaves()
{
    test::TestEnv env;
    StagingStore s(env.db());
    s.stage(line(QStringLiteral("-1")), 1, kNo);
    s.stage(line(QStringLiteral("-2")), 2, kNo);
    // A negative key has no stored line behind it, so the staged row is deleted outright and no
    // mark is left for a later save.
    s.del_line(-1, kNo);
    QCOMPARE(stagedCount(env.db()), 1);
    QVERIFY(staged(env.db(), -1).isEmpty());
    s.del_line(-7, kNo); // nothing staged: nothing happens
    // Key 0 belongs to neither kind of line. It must not create a marker row, as an unstaged
    // positive key would.
    s.del_line(0, kNo);
    QCOMPARE(stagedCount(env.db()), 1);
}

void TestStaging::blankedStoredLineIsMarked()
{
    test::TestEnv env;
    StagingStore s(env.db());
    // Staged before: its row gets the mark.
    s.stage(line(QStringLiteral("12")), 2, kNo);
    // The stored line still exists in the saved note, so its deletion has to be remembered: the
    // staged row stays and its 行号 becomes -1.
    s.del_line(12, kNo);
    QCOMPARE(staged(env.db(), 12).value(QStringLiteral("行号")).toInt(), -1);
    // Not staged under this number (only under another): a marker row.
    s.stage(line(QStringLiteral("13")), 1, QStringLiteral("OTHER"));
    s.del_line(13, kNo);
    const QSqlRecord marker = staged(env.db(), 13);
    QCOMPARE(marker.value(QStringLiteral("行号")).toInt(), -1);
    // A marker row carries no line contents, so code that reads staged rows has to look at 行号
    // before it uses the texts.
    QVERIFY(marker.value(QStringLiteral("产品名称")).isNull());
    QCOMPARE(staged(env.db(), 13, QStringLiteral("OTHER")).value(QStringLiteral("行号")).toInt(), 1);
    QCOMPARE(stagedCount(env.db()), 2);
}

void TestStaging::refilledStoredLineLosesItsMark()
{
    test::TestEnv env;
    StagingStore s(env.db());
    s.del_line(21, kNo); // marker row
    s.stage(line(QStringLiteral("21")), 4, kNo);
    QSqlRecord r = staged(env.db(), 21);
    // A normal update keeps the first 行号, but a mark has to give way to the real row, or the
    // refilled line would still be treated as deleted.
    QCOMPARE(r.value(QStringLiteral("行号")).toInt(), 4);
    QCOMPARE(r.value(QStringLiteral("产品名称")).toString(), QStringLiteral("螺丝"));
    // The marker row was overwritten, not joined by a second row for the same key.
    QCOMPARE(stagedCount(env.db()), 1);

    s.del_line(21, kNo); // marked again, then refilled
    QCOMPARE(staged(env.db(), 21).value(QStringLiteral("行号")).toInt(), -1);
    // The texts were staged before this time, unlike in the first round. The row still takes the
    // new position 6, not the 4 it had before the mark.
    s.stage(line(QStringLiteral("21")), 6, kNo);
    QCOMPARE(staged(env.db(), 21).value(QStringLiteral("行号")).toInt(), 6);
}

void TestStaging::unsavedChangesAndDiscard()
{
    test::TestEnv env;
    StagingStore s(env.db());
    QVERIFY(!s.check_temp_db(kNo));
    s.del_line(5, kNo); // a marker row alone counts
    QVERIFY(s.check_temp_db(kNo));
    QVERIFY(s.check_temp_db(kNo + QStringLiteral("  "))); // callers pass the box untrimmed
    s.stage(line(QStringLiteral("-1")), 1, QStringLiteral("OTHER"));
    // Discarding trims the number as well; otherwise the padded text would match nothing and the
    // changes would stay.
    s.noSave(QStringLiteral(" ") + kNo);
    QVERIFY(!s.check_temp_db(kNo));
    QVERIFY(s.check_temp_db(QStringLiteral("OTHER"))); // other numbers are left alone
}

void TestStaging::renumberMovesTheLines()
{
    test::TestEnv env;
    StagingStore s(env.db());
    s.stage(line(QStringLiteral("-1")), 1, kNo);
    s.stage(line(QStringLiteral("-2")), 2, kNo);
    // A row left under the target number with the same key -1. The move has to clear the target
    // first: the count of 2 and the name 螺丝 below show that the leftover gave way to the moved
    // line.
    s.stage(line(QStringLiteral("-1"), QStringLiteral("leftover")), 1, QStringLiteral("ABC-001"));
    s.renumber(kNo, QStringLiteral(" ABC-001 "));
    QCOMPARE(stagedCount(env.db(), kNo), 0);
    QCOMPARE(stagedCount(env.db(), QStringLiteral("ABC-001")), 2);
    QCOMPARE(staged(env.db(), -1, QStringLiteral("ABC-001")).value(QStringLiteral("产品名称")).toString(),
             QStringLiteral("螺丝"));
    // Numbers that differ only in case are the same rows.
    s.renumber(QStringLiteral("ABC-001"), QStringLiteral("abc-001"));
    // Clearing the target before the move would here delete the very lines being moved, because
    // both spellings match the same rows. Both lines must survive, and the stored number must take
    // the new spelling.
    QCOMPARE(s.rows(QStringLiteral("abc-001")).size(), 2);
    QCOMPARE(s.rows(QStringLiteral("abc-001")).first().value(QStringLiteral("送货单号")).toString(),
             QStringLiteral("abc-001"));
}

// No widgets are used, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestStaging)
#include "tst_staging.moc"
