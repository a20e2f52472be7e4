// The condition builders judged by the notes they select from a small note
// book, through the statement, the filter and the statistics, the state tick
// boxes' builders the same way, the date presets and the checks.
#include "TestEnv.h"

#include "queries/QueryConditions.h"
#include "queries/StatementStore.h"

#include <QSet>
#include <QSqlRecord>
#include <QtTest>

using namespace orl;

namespace {

// Conditions named as the members of QueryConditions.
QueryConditions cond(const QVariantMap& m)
{
    // Built once, on the first call. It holds only the QString members; checkedStates is a
    // QStringList and so takes its own branch in the loop below.
    static const QHash<QString, QString QueryConditions::*> members = {
        {"danHaoFrom", &QueryConditions::danHaoFrom},
        {"danHaoTo", &QueryConditions::danHaoTo},
        {"keHuBianHao", &QueryConditions::keHuBianHao},
        {"keHuMingCheng", &QueryConditions::keHuMingCheng},
        {"chanPinBianHao", &QueryConditions::chanPinBianHao},
        {"chanPinMingCheng", &QueryConditions::chanPinMingCheng},
        {"guiGe", &QueryConditions::guiGe},
        {"heTongHaoMa", &QueryConditions::heTongHaoMa},
        {"fuKuanFangShi", &QueryConditions::fuKuanFangShi},
        {"yeWuYuan", &QueryConditions::yeWuYuan},
        {"songHuoCheHao", &QueryConditions::songHuoCheHao},
        {"songHuoRiQiFrom", &QueryConditions::songHuoRiQiFrom},
        {"songHuoRiQiTo", &QueryConditions::songHuoRiQiTo},
        {"zhiDanRiQiFrom", &QueryConditions::zhiDanRiQiFrom},
        {"zhiDanRiQiTo", &QueryConditions::zhiDanRiQiTo},
        {"zhiDanRen", &QueryConditions::zhiDanRen},
        {"danJuZhuangTai", &QueryConditions::danJuZhuangTai}};
    // Members that the map does not name keep their default values, so a test row lists only the
    // conditions it is about.
    QueryConditions c;
    // QVariantMap iterates in key order, not in the order a row was written. That makes no
    // difference here, as each key fills a member of its own.
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (it.key() == QLatin1String("checkedStates")) {
            c.checkedStates = it.value().toStringList();
            continue;
        }
        // A misspelled key has to stop here: value() would return a null member pointer for it,
        // and writing through that is undefined behaviour.
        Q_ASSERT(members.contains(it.key()));
        c.*members.value(it.key()) = it.value().toString();
    }
    return c;
}

// One detail line of a note. It has no price: addNotes gives all lines the unit price 10 and works
// out the amount from the quantity.
struct Line {
    const char* product;
    const char* spec;
    double quantity;
};
// The header texts matched exactly: 合同号码, 付款方式, 业务员, 送货车号,
// 制单人. Each value picks other notes, so a value bound to the wrong column
// selects none.
struct HeaderTexts {
    // A text left out stays null and becomes a null QString in addNotes. N6 and N7 have no header
    // texts at all, so no condition on one of these five columns may select them.
    const char* contract = nullptr;
    const char* payment = nullptr;
    const char* salesman = nullptr;
    const char* truck = nullptr;
    const char* maker = nullptr;
};
// The date is the delivery day and made is the time of making with seconds. The two are tested by
// separate conditions, so the made times of N3 and N4 sit on either side of midnight.
struct Note {
    const char* number;
    const char* customer;
    const char* date;
    const char* made;
    const char* state;
    QList<Line> lines;
    HeaderTexts texts = {};
};

// A month of notes; N5 is void, N3 was made at the last second of February.
const QList<Note> kNotes = {
    {"N1", "甲公司", "2024-02-01", "2024-02-01 08:00:00", "未打印", {{"螺丝", "M6", 2}, {"垫片", "", 1}, {"螺丝", "M6", 3}},
     {"HT1", "现金", "王强", "粤A", "陈丽"}},
    {"N2", "O'Brien's 五金", "2024-02-15", "2024-02-15 10:00:00", "已签回", {{"螺丝", "M8", 1}},
     {"HT2", "现金", "李明", "粤A", "陈丽"}},
    {"N3", "甲公司分店", "2024-02-29", "2024-02-29 23:59:59", "已打印", {{"垫片", "", 5}},
     {"HT1", "月结", "王强", "粤B", "陈丽"}},
    {"N4", "甲公司", "2024-03-01", "2024-03-01 00:00:00", "未打印", {{"螺丝", "M6", 4}},
     {"HT1", "现金", "王强", "粤A", "张伟"}},
    {"N5", "甲公司", "2024-02-10", "2024-02-10 09:00:00", "已作废", {{"螺丝", "M6", 6}},
     {"HT1", "现金", "王强", "粤A", "陈丽"}},
    {"N6", "100%纯", "2024-02-11", "2024-02-11 09:00:00", "未打印", {{"垫片", "", 7}}},
    {"N7", "甲乙公司", "2024-02-20", "2024-02-20 09:00:00", "未打印", {{"垫片", "", 8}}},
};

// Writes the notes in the order N1 to N7. The filter's expected lists are the reverse of this
// order, while the statement's follow the delivery date, so moving a note in the list or changing
// its date changes the expected results.
void addNotes(Database& db)
{
    // The header's 数量 and 金额 are written as 0 and not summed from the lines; the tests compare
    // note numbers, product names and column names, never these totals.
    for (const Note& n : kNotes) {
        const HeaderTexts& t = n.texts;
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 单据状态, 合同号码, "
                               "付款方式, 业务员, 送货车号, 制单人, 数量, 金额) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                {QString::fromUtf8(n.number), QString::fromUtf8(n.customer), QString::fromUtf8(n.date),
                 QString::fromUtf8(n.made), QString::fromUtf8(n.state), QString::fromUtf8(t.contract),
                 QString::fromUtf8(t.payment), QString::fromUtf8(t.salesman), QString::fromUtf8(t.truck),
                 QString::fromUtf8(t.maker)});
        // The amount is the quantity times the fixed price of 10, so N1's first line with quantity
        // 2 gets 20.
        for (const Line& l : n.lines)
            db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品名称, 规格, 数量, 单价, 金额) "
                                   "VALUES (?, ?, ?, ?, 10, ?)"),
                    {QString::fromUtf8(n.number), QString::fromUtf8(l.product), QString::fromUtf8(l.spec), l.quantity,
                     l.quantity * 10});
    }
}

// Reads one column of the result as text, keeping row order and repeats. A note with three
// matching lines therefore appears three times, and callers that want it once pass the list
// through distinct.
QStringList column(Database& db, const BoundSql& q, int c = 0)
{
    QStringList out;
    for (const QSqlRecord& r : rows(db, q))
        out << r.value(c).toString();
    return out;
}

// The order counts, since the whole list is compared. The note number is the second name, which is
// why againstNotes reads value(1) from the filter's rows.
const QStringList kListColumns{"序号", "送货单号", "送货日期", "客户名称", "数量", "金额", "制单日期", "单据状态"};

QStringList fieldNames(const QSqlRecord& r)
{
    QStringList out;
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

// removeDuplicates keeps the first occurrence and the order of the rest, so the result still shows
// how the statement sorted its notes: N1, N1, N1, N6 becomes N1, N6.
QStringList distinct(QStringList l)
{
    l.removeDuplicates();
    return l;
}

// The notes of the statement's lines (in order, each once) under one WHERE,
// and those the statistics see under the other.
std::pair<QStringList, QSet<QString>> notesSeen(Database& db, const BoundSql& where, const BoundSql& stats)
{
    // The column is picked through StatementStore's own constant, so this follows the statement
    // query if its columns move.
    const QStringList statement =
        distinct(column(db, StatementStore::statementQuery(where), StatementStore::SongHuoDanHao));
    // The condition is appended straight after the view's name, so its text has to bring its own
    // leading space and WHERE, or be empty to read the whole view. The query has no ORDER BY,
    // hence a set is returned and not a list.
    const QStringList seen = column(db, {QStringLiteral("SELECT 送货单号 FROM DV_统计基表") + stats.sql, stats.params});
    return {statement, QSet<QString>(seen.begin(), seen.end())};
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first. The test function then runs once per row of that table.
class TstConditions : public QObject {
    Q_OBJECT
private slots:
    void againstNotes_data();
    void againstNotes();
    void byChecksAgainstNotes_data();
    void byChecksAgainstNotes();
    void presets_data();
    void presets();
    void checks_data();
    void checks();
};

void TstConditions::againstNotes_data()
{
    // The names and types given here must match the QFETCH lines of againstNotes, which look the
    // values up by name.
    QTest::addColumn<QVariantMap>("conditions");
    QTest::addColumn<QStringList>("statement"); // notes of the statement's lines, in order, each once
    QTest::addColumn<QStringList>("filter");    // the filtered list, newest first

    // In order of delivery date: N6 of 11 February comes before N2 of the 15th, and N7 of the 20th
    // before N3 of the 29th. N5 is missing because it is void.
    const QStringList all{"N1", "N6", "N2", "N7", "N3", "N4"};
    QTest::newRow("nothing: every note but the void one") << QVariantMap{} << all
                                                           << QStringList{"N7", "N6", "N4", "N3", "N2", "N1"};
    // addNotes stores neither a customer code nor a product code, so if these values became
    // conditions the lists would come out empty.
    QTest::newRow("picked codes change nothing")
        << QVariantMap{{"keHuBianHao", "999"}, {"chanPinBianHao", "X"}} << all
        << QStringList{"N7", "N6", "N4", "N3", "N2", "N1"};
    // N3's customer is 甲公司分店, which contains the name but does not equal it, so only the filter
    // lists it. N5 has the exact name but is void, and 甲乙公司 does not contain it.
    QTest::newRow("customer: exact in the statement, contained in the filter")
        << QVariantMap{{"keHuMingCheng", "甲公司"}} << QStringList{"N1", "N4"} << QStringList{"N4", "N3", "N1"};
    // The apostrophe would end a quoted SQL text early if the name were pasted into the statement
    // unescaped.
    QTest::newRow("a name with quotes") << QVariantMap{{"keHuMingCheng", "O'Brien's 五金"}} << QStringList{"N2"}
                                        << QStringList{"N2"};
    QTest::newRow("a quote in part of a name") << QVariantMap{{"keHuMingCheng", "O'Brien's"}} << QStringList{}
                                               << QStringList{"N2"};
    QTest::newRow("% is a wildcard in the filter only")
        << QVariantMap{{"keHuMingCheng", "100%"}} << QStringList{} << QStringList{"N6"};
    // The underscore stands for exactly one character, here the 乙 of 甲乙公司. 甲公司 has nothing between
    // 甲 and 公司, so N1, N3 and N4 stay out.
    QTest::newRow("_ is a wildcard in the filter only")
        << QVariantMap{{"keHuMingCheng", "甲_公司"}} << QStringList{} << QStringList{"N7"};
    QTest::newRow("已作废 only when chosen") << QVariantMap{{"danJuZhuangTai", "已作废"}} << QStringList{"N5"}
                                          << QStringList{"N5"};
    // Both end days count: N1 is delivered on the first and N3 on the last, while N4, one day
    // later, is left out.
    QTest::newRow("a month of delivery dates")
        << QVariantMap{{"songHuoRiQiFrom", "2024-02-01"}, {"songHuoRiQiTo", "2024-02-29"}}
        << QStringList{"N1", "N6", "N2", "N7", "N3"} << QStringList{"N7", "N6", "N3", "N2", "N1"};
    // The typed dates must be brought into the stored yyyy-mm-dd form first. Compared as text,
    // "2024/2/1" sorts after all the stored dates, because '/' comes after '-', and the range
    // would be empty.
    QTest::newRow("the same month typed yyyy/m/d and yyyy-m-d")
        << QVariantMap{{"songHuoRiQiFrom", "2024/2/1"}, {"songHuoRiQiTo", "2024-2-29"}}
        << QStringList{"N1", "N6", "N2", "N7", "N3"} << QStringList{"N7", "N6", "N3", "N2", "N1"};
    // The end day has to cover its whole 24 hours. As text, "2024-02-29 23:59:59" sorts after the
    // bare "2024-02-29", so a plain comparison with the day would lose N3.
    QTest::newRow("made at 23:59:59 on the end day")
        << QVariantMap{{"zhiDanRiQiFrom", "2024-02-29"}, {"zhiDanRiQiTo", "2024-02-29"}} << QStringList{"N3"}
        << QStringList{"N3"};
    // N4 was made at 00:00:00 exactly, so the start must be inclusive; N3, one second earlier,
    // must stay out.
    QTest::newRow("made from the first second of a day")
        << QVariantMap{{"zhiDanRiQiFrom", "2024-03-01"}} << QStringList{"N4"} << QStringList{"N4"};
    // N1 has two 螺丝 lines: the filter lists it once.
    QTest::newRow("a product") << QVariantMap{{"chanPinMingCheng", "螺丝"}} << QStringList{"N1", "N2", "N4"}
                               << QStringList{"N4", "N2", "N1"};
    // N2 has the product but in M8, and drops out. N5 matches both values but is void.
    QTest::newRow("product and specification")
        << QVariantMap{{"chanPinMingCheng", "螺丝"}, {"guiGe", "M6"}} << QStringList{"N1", "N4"}
        << QStringList{"N4", "N1"};
    // Both ends belong to the range.
    QTest::newRow("note number range") << QVariantMap{{"danHaoFrom", "N2"}, {"danHaoTo", "N4"}}
                                       << QStringList{"N2", "N3", "N4"} << QStringList{"N4", "N3", "N2"};
    // Only spaces are blanks: a tab is a value, and no 制单人 is a tab.
    QTest::newRow("blanks ignored, values trimmed")
        << QVariantMap{{"keHuMingCheng", "  甲公司 "}, {"guiGe", "   "}} << QStringList{"N1", "N4"}
        << QStringList{"N4", "N3", "N1"};
    QTest::newRow("a tab is no blank") << QVariantMap{{"zhiDanRen", "\t"}} << QStringList{} << QStringList{};
    // The state must be trimmed before it is compared with 已作废. Otherwise the rule that hides void
    // notes would still apply and N5 would not be found.
    QTest::newRow("已作废 chosen with blanks around it")
        << QVariantMap{{"danJuZhuangTai", " 已作废 "}} << QStringList{"N5"} << QStringList{"N5"};
    // N5 carries HT1 too; it stays out here, and in the 付款方式, 业务员 and 制单人 rows below, because the
    // void state was not chosen.
    QTest::newRow("合同号码") << QVariantMap{{"heTongHaoMa", "HT1"}} << QStringList{"N1", "N3", "N4"}
                          << QStringList{"N4", "N3", "N1"};
    QTest::newRow("付款方式") << QVariantMap{{"fuKuanFangShi", "现金"}} << QStringList{"N1", "N2", "N4"}
                          << QStringList{"N4", "N2", "N1"};
    QTest::newRow("业务员") << QVariantMap{{"yeWuYuan", "王强"}} << QStringList{"N1", "N3", "N4"}
                         << QStringList{"N4", "N3", "N1"};
    QTest::newRow("送货车号") << QVariantMap{{"songHuoCheHao", "粤B"}} << QStringList{"N3"} << QStringList{"N3"};
    QTest::newRow("制单人") << QVariantMap{{"zhiDanRen", "陈丽"}} << QStringList{"N1", "N2", "N3"}
                         << QStringList{"N3", "N2", "N1"};
    // Filled in reverse; each value is bound to its own column, so only N1
    // meets them all (N4 and the void N5 miss one each).
    QTest::newRow("every condition at once")
        << QVariantMap{{"danJuZhuangTai", "未打印"}, {"zhiDanRen", "陈丽"}, {"zhiDanRiQiTo", "2024/2/29"},
                       {"zhiDanRiQiFrom", "2024-2-1"}, {"songHuoRiQiTo", "2024-12-31"}, {"songHuoRiQiFrom", "2024-01-01"},
                       {"songHuoCheHao", "粤A"}, {"yeWuYuan", "王强"}, {"fuKuanFangShi", "现金"}, {"heTongHaoMa", "HT1"},
                       {"guiGe", "M6"}, {"chanPinMingCheng", "螺丝"}, {"keHuMingCheng", "甲公司"}, {"danHaoTo", "N9"},
                       {"danHaoFrom", "N1"}}
        << QStringList{"N1"} << QStringList{"N1"};
    // A start without an end leaves the range open. N1, delivered on the start day itself, is
    // included.
    QTest::newRow("delivered from a day on") << QVariantMap{{"songHuoRiQiFrom", "2024-02-01"}}
                                             << QStringList{"N1", "N6", "N2", "N7", "N3", "N4"}
                                             << QStringList{"N7", "N6", "N4", "N3", "N2", "N1"};
    // The specification works without a product name. N4 meets the first two conditions but was
    // delivered on 1 March, after the end day.
    QTest::newRow("customer, specification and an end day")
        << QVariantMap{{"keHuMingCheng", "甲公司"}, {"guiGe", "M6"}, {"songHuoRiQiTo", "2024-2-29"}}
        << QStringList{"N1"} << QStringList{"N1"};
}

void TstConditions::againstNotes()
{
    QFETCH(QVariantMap, conditions);
    QFETCH(QStringList, statement);
    QFETCH(QStringList, filter);
    // A new environment for each row, so the notes are inserted afresh and no row sees what
    // another left behind.
    test::TestEnv env;
    Database& db = env.db();
    addNotes(db);
    const QueryConditions c = cond(conditions);

    // Kept in a variable because the same condition is used again below to read the product names.
    const BoundSql where = where_statement(c);
    const auto [inStatement, inStats] = notesSeen(db, where, where_stats(c));
    QCOMPARE(inStatement, statement);
    // Unlike the statement's numbers, the filter's are not passed through distinct, so a note
    // listed once per matching line would fail the comparison.
    const QList<QSqlRecord> listed = rows(db, filter_sql(c));
    QStringList inFilter;
    for (const QSqlRecord& r : listed)
        inFilter << r.value(1).toString();
    QCOMPARE(inFilter, filter);
    // The columns the note list shows, by name.
    if (!listed.isEmpty())
        QCOMPARE(fieldNames(listed.first()), kListColumns);
    // The statistics see the same lines as the statement.
    QCOMPARE(inStats, QSet<QString>(statement.begin(), statement.end()));
    // A product condition keeps only the matching lines of a note.
    if (conditions.contains("chanPinMingCheng")) {
        // For 螺丝, N1 must give its two M6 lines and not its 垫片 line. The value is compared as
        // typed, so a row with a product condition must write the name without surrounding blanks.
        for (const QString& p : column(db, StatementStore::statementQuery(where), StatementStore::ChanPinMingCheng))
            QCOMPARE(p, conditions.value("chanPinMingCheng").toString());
    }
}

void TstConditions::byChecksAgainstNotes_data()
{
    QTest::addColumn<QVariantMap>("conditions");
    QTest::addColumn<QStringList>("notes"); // notes of the statement's lines, in order, each once

    const QStringList unprinted{"未打印"};
    // The ticked states are alternatives: a note needs to be in one of them. N3 is 已打印 and N5 已作废,
    // so both drop out.
    QTest::newRow("未打印 and 已签回") << QVariantMap{{"checkedStates", QStringList{"未打印", "已签回"}}}
                                   << QStringList{"N1", "N6", "N2", "N7", "N4"};
    QTest::newRow("已打印 alone") << QVariantMap{{"checkedStates", QStringList{"已打印"}}} << QStringList{"N3"};
    QTest::newRow("no note in the state") << QVariantMap{{"checkedStates", QStringList{"已收款"}}} << QStringList{};
    // No box for 已作废: ticking every box still leaves N5 out.
    QTest::newRow("every box")
        << QVariantMap{{"checkedStates", QStringList{"未打印", "已打印", "已签回", "已收款"}}}
        << QStringList{"N1", "N6", "N2", "N7", "N3", "N4"};
    // Nothing ticked selects nothing. An empty list of states must not be treated like a blank
    // condition, which would be skipped and let all the notes through.
    QTest::newRow("no box") << QVariantMap{} << QStringList{};
    QTest::newRow("with a customer") << QVariantMap{{"checkedStates", unprinted}, {"keHuMingCheng", "甲公司"}}
                                     << QStringList{"N1", "N4"};
    // The states narrow the other conditions: N2 is in a ticked state and has the product, but its
    // specification is M8.
    QTest::newRow("with a product and its specification")
        << QVariantMap{{"checkedStates", QStringList{"未打印", "已签回"}}, {"chanPinMingCheng", "螺丝"}, {"guiGe", "M6"}}
        << QStringList{"N1", "N4"};
    QTest::newRow("a quote in the name") << QVariantMap{{"checkedStates", QStringList{"已签回"}},
                                                        {"keHuMingCheng", "O'Brien's 五金"}}
                                         << QStringList{"N2"};
    QTest::newRow("a caption is trimmed") << QVariantMap{{"checkedStates", QStringList{" 已打印 "}}}
                                          << QStringList{"N3"};
    // The 单据状态 list plays no part, not even its 已作废.
    QTest::newRow("the state list is not read")
        << QVariantMap{{"danJuZhuangTai", "已作废"}, {"checkedStates", QStringList{"已打印"}}} << QStringList{"N3"};
    // The states are bound after the other conditions' values.
    QTest::newRow("conditions with every box")
        << QVariantMap{{"checkedStates", QStringList{"未打印", "已打印", "已签回", "已收款"}},
                       {"songHuoRiQiTo", "2024-2-29"}, {"keHuMingCheng", "O'Brien's 五金"}, {"danHaoFrom", "N1"}}
        << QStringList{"N2"};
    // N6 and N7 are in a ticked state but have no payment text, so the condition leaves them out.
    QTest::newRow("a header text with two boxes")
        << QVariantMap{{"checkedStates", QStringList{"未打印", "已签回"}}, {"fuKuanFangShi", "现金"}}
        << QStringList{"N1", "N2", "N4"};
    // N1, N2 and N3 meet the condition and are not void, yet without a ticked state the result
    // must stay empty.
    QTest::newRow("no box, with a condition three notes meet")
        << QVariantMap{{"zhiDanRen", "陈丽"}} << QStringList{};
}

// The statement over the note tables and the statistics over the view see
// the same notes.
void TstConditions::byChecksAgainstNotes()
{
    QFETCH(QVariantMap, conditions);
    QFETCH(QStringList, notes);
    test::TestEnv env;
    Database& db = env.db();
    addNotes(db);
    const QueryConditions c = cond(conditions);
    // The tick box builders give one condition for the statement and one for the view. There is no
    // filter list to compare here, unlike in againstNotes.
    const auto [inStatement, inStats] = notesSeen(db, where_by_checks(c), where_stats_by_checks(c));
    QCOMPARE(inStatement, notes);
    QCOMPARE(inStats, QSet<QString>(notes.begin(), notes.end()));
}

void TstConditions::presets_data()
{
    // Today is handed in as a value, so the results do not depend on the day the tests run.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("本月 in a leap February") << "本月" << QDate(2024, 2, 10) << "2024-02-01" << "2024-02-29";
    // Going back one month from the 31st meets a month without that day. The range must still be
    // the whole of February, 1 to 29, and not be shifted by the day of the month.
    QTest::newRow("上月 from the 31st") << "上月" << QDate(2024, 3, 31) << "2024-02-01" << "2024-02-29";
    // The month before January is December of the year before, so the year has to change with it.
    QTest::newRow("上月 across the year") << "上月" << QDate(2024, 1, 15) << "2023-12-01" << "2023-12-31";
    QTest::newRow("本月 of a common February") << "本月" << QDate(2023, 2, 28) << "2023-02-01" << "2023-02-28";
    // The range runs to 31 December and does not stop at today, 4 July.
    QTest::newRow("本年") << "本年" << QDate(2024, 7, 4) << "2024-01-01" << "2024-12-31";
    QTest::newRow("去年") << "去年" << QDate(2024, 12, 31) << "2023-01-01" << "2023-12-31";
    QTest::newRow("今天") << "今天" << QDate(2024, 2, 29) << "2024-02-29" << "2024-02-29";
    QTest::newRow("昨天 after a leap day") << "昨天" << QDate(2024, 3, 1) << "2024-02-29" << "2024-02-29";
    QTest::newRow("昨天 on new year's day") << "昨天" << QDate(2024, 1, 1) << "2023-12-31" << "2023-12-31";
    // No entry means no limits: both ends are empty texts, which as conditions count as blank.
    QTest::newRow("the empty entry") << "" << QDate(2024, 3, 1) << "" << "";
}

void TstConditions::presets()
{
    QFETCH(QString, entry);
    QFETCH(QDate, today);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const DateRange r = datePreset(entry, today);
    QCOMPARE(r.from, from);
    QCOMPARE(r.to, to);
}

void TstConditions::checks_data()
{
    // The mode travels as an int and is cast back to QueryMode in checks.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariantMap>("conditions");
    QTest::addColumn<bool>("stateTicked");
    QTest::addColumn<QString>("message"); // empty: accepted
    // In these rows 8 and 9 go with the start and end of 送货日期, 10 and 11 with those of 制单日期, and
    // -1 with no box. For accepted rows the value is not compared.
    QTest::addColumn<int>("box");

    const int statement = int(QueryMode::Statement), filter = int(QueryMode::Filter),
              stats = int(QueryMode::Statistics);
    // The two dates use different separators on purpose of the check: both forms must be accepted
    // in one range.
    const QVariantMap month{{"songHuoRiQiFrom", "2024-02-01"}, {"songHuoRiQiTo", "2024/2/29"}};
    QTest::newRow("statement with its month") << statement << month << true << "" << -1;
    QTest::newRow("statement without a start") << statement << QVariantMap{{"songHuoRiQiTo", "2024-02-29"}} << true
                                               << "请填写送货日期！" << 8;
    QTest::newRow("statement without an end") << statement << QVariantMap{{"songHuoRiQiFrom", "2024-02-01"}} << true
                                              << "请填写送货日期！" << 9;
    // A box with only spaces counts as not filled in, so the message asks for a date and does not
    // complain about its format.
    QTest::newRow("statement, blanks are no date")
        << statement << QVariantMap{{"songHuoRiQiFrom", "  "}, {"songHuoRiQiTo", "2024-02-29"}} << true
        << "请填写送货日期！" << 8;
    // The text has the right form but names no calendar day, so checking the pattern alone would
    // not be enough.
    QTest::newRow("statement, 30 February") << statement
                                            << QVariantMap{{"songHuoRiQiFrom", "2024-02-30"}, {"songHuoRiQiTo", "2024-03-01"}}
                                            << true << "日期格式不正确！" << 8;
    // A copy of the valid month with one bad value added, so the delivery dates pass and the
    // problem must come from the 制单日期 end.
    QVariantMap badMade = month;
    badMade.insert("zhiDanRiQiTo", "明天");
    QTest::newRow("statement, 制单日期 end not a date") << statement << badMade << true << "日期格式不正确！" << 11;
    // Only the state is missing here, and the problem points to no box. The statistics row below
    // passes with no state ticked, so the demand does not hold for that mode.
    QTest::newRow("statement, no state ticked") << statement << month << false << "必须选择一种或多种单据状态！" << -1;
    QTest::newRow("filter with nothing") << filter << QVariantMap{} << true << "" << -1;
    // A year and month without a day is not a date. The filter accepts empty dates, but one that
    // is filled in must be valid.
    QTest::newRow("filter, 制单日期 start not a date") << filter << QVariantMap{{"zhiDanRiQiFrom", "2024-1"}} << true
                                                   << "日期格式不正确！" << 10;
    QTest::newRow("statistics with nothing") << stats << QVariantMap{} << false << "" << -1;
    QTest::newRow("statistics refuse a bad date too")
        << stats << QVariantMap{{"songHuoRiQiTo", "2024-13-01"}} << true << "日期格式不正确！" << 9;
}

void TstConditions::checks()
{
    QFETCH(int, mode);
    QFETCH(QVariantMap, conditions);
    QFETCH(bool, stateTicked);
    QFETCH(QString, message);
    QFETCH(int, box);
    // The result is an optional: no value means the conditions are accepted.
    const auto problem = checkConditions(cond(conditions), QueryMode(mode), stateTicked);
    // Compared first, so that a missing or unexpected problem fails here; the message and the box
    // are read only when there is one.
    QCOMPARE(problem.has_value(), !message.isEmpty());
    if (problem) {
        QCOMPARE(problem->message, message);
        QCOMPARE(problem->box, box);
    }
}

// Supplies main, which runs the slots of TstConditions. As the class is declared in a .cpp file,
// its moc output has to be included here, after the class.
QTEST_MAIN(TstConditions)
#include "tst_conditions.moc"
