// The account statement: its line order and formats, totals, the subtotal
// layout, merging across views, the all-fields captions and the rights.
#include "TestEnv.h"

#include "platform/prompt/Prompt.h"
#include "queries/DuiZhangDan.h"
#include "queries/QueryConditions.h"
#include "queries/QueriesWindows.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace orl;

namespace {

// Compared for equality in rights(), so the CR LF pairs and both full stops are part of what is
// checked.
const QString kNoRight = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");

// Builds a plain statement row without a database. The date and customer have defaults, so rows
// that differ only in their note share a date and a customer, which is what the merging test
// needs.
StatementRow line(const QString& note, const QString& quantity, const QString& amount,
                  const QString& date = QStringLiteral("2024-02-01"), const QString& customer = QStringLiteral("甲公司"))
{
    StatementRow r;
    // The cells are positional and must follow the StatementStore columns, because
    // subtotalLayout() and mergeSpans() read them by index. The price stays at 1.00 whatever the
    // amount is: only the quantity and amount cells are summed.
    r.cells = QStringList{date, note, customer, QStringLiteral("未打印"), QStringLiteral("螺丝"), QString(),
                          QStringLiteral("个"), quantity, QStringLiteral("1.00"), amount, QString()};
    return r;
}

// Two notes on one day entered as N2 then N1, and a note of the next day;
// lines are inserted out of their line order.
void addNotes(Database& db)
{
    // The note's own quantity and amount are stored as 0, so any total a test finds was added up
    // from the lines. The creation time is the same for every note, which leaves the order of
    // insertion as the only thing that tells N2 from N1 on their shared day.
    const auto note = [&](const char* no, const char* date) {
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 单据状态, 数量, 金额, "
                               "预备字段1) VALUES (?, '甲公司', ?, '2024-02-01 08:00:00', '未打印', 0, 0, '粤A')"),
                {QString::fromUtf8(no), QString::fromUtf8(date)});
    };
    // The line's 序号 is given by the caller, so line order can be set apart from insertion order.
    // The amount is stored as the plain product, unrounded: 1.5 * 2.125 is kept as 3.1875.
    const auto item = [&](int key, const char* no, const char* product, double q, double price) {
        db.exec(QStringLiteral("INSERT INTO T_开单_明细 (序号, 送货单号, 产品名称, 单位, 数量, 单价, 金额) "
                               "VALUES (?, ?, ?, '个', ?, ?, ?)"),
                {key, QString::fromUtf8(no), QString::fromUtf8(product), q, price, q * price});
    };
    note("N2", "2024-02-03");
    note("N1", "2024-02-03");
    note("N0", "2024-02-04");
    // Key 12 goes in before key 11, so b has to move behind a. N1's line has key 10, below both,
    // so sorting by line key alone would wrongly put N1 ahead of N2.
    item(12, "N2", "b", 1.5, 2.125);
    item(11, "N2", "a", 2, 1.005);
    item(10, "N1", "c", 1.4, 10);
    item(20, "N0", "d", 1.4, 10);
    item(21, "N0", "e", 1.4, 10);
}

// Only the customer is set and the dates stay open, so 甲公司 matches all five lines of addNotes()
// and an unknown name matches none.
BoundSql customer(const QString& name)
{
    QueryConditions c;
    c.keHuMingCheng = name;
    return where_statement(c);
}

// Loads the statement of one customer, as the conditions window hands it over.
void load(DuiZhangDan& w, const QString& customerName)
{
    // The condition must be in place before load(), which queries with it.
    w.sql_where = customer(customerName);
    w.load();
}

// Reads the cells through the model's display data, so the tests compare the formatted text the
// grid shows and not the stored numbers.
QStringList columnOf(const DuiZhangDan& w, int c)
{
    QStringList out;
    for (int r = 0; r < w.model()->rowCount(); ++r)
        out << w.model()->index(r, c).data().toString();
    return out;
}

} // namespace

// The first two tests work on rows built by hand. Each of the others creates its own TestEnv with
// its own database, and declares it before the window or the registry, so that the window goes
// first on leaving the test and the database outlives it.
class TstDuiZhangDan : public QObject {
    Q_OBJECT
private slots:
    void subtotalLayout_data();
    void subtotalLayout();
    void mergeBlocks();
    void linesInOrderWithFormats();
    void emptyStatement_data();
    void emptyStatement();
    void mergeHoldsAcrossViews();
    void allFieldsCaptions();
    void rights_data();
    void rights();
    void openedThroughRegistry();
    void failingQueryReported();
};

// Row numbers count the finished layout, with the subtotal rows already inserted. Lines A, A, B
// become A, A, subtotal, B, subtotal: the subtotals are rows 3 and 5, and the groups run from 1 to
// 2 and from 4 to 4.
void TstDuiZhangDan::subtotalLayout_data()
{
    QTest::addColumn<QList<StatementRow>>("plain");
    QTest::addColumn<QList<int>>("subtotalRows");  // grid rows from 1
    QTest::addColumn<QList<int>>("groupFirst");
    QTest::addColumn<QList<int>>("groupLast");
    QTest::addColumn<QStringList>("quantities");   // the subtotal rows' 数量
    QTest::addColumn<QStringList>("amounts");

    // One amount carries a thousands separator. It has to be read as 1000.25 for the sum to be
    // 2.00 + 3.50 + 1000.25 = 1005.75, and the default format writes the result without a
    // separator.
    QTest::newRow("one note of three lines")
        << QList<StatementRow>{line("A", "1.00", "2.00"), line("A", "2.00", "3.50"), line("A", "3.00", "1,000.25")}
        << QList<int>{4} << QList<int>{1} << QList<int>{3} << QStringList{"6.00"} << QStringList{"1005.75"};
    QTest::newRow("two notes of two lines and one")
        << QList<StatementRow>{line("A", "1.00", "1.00"), line("A", "1.00", "1.00"), line("B", "5.00", "9.00")}
        << QList<int>{3, 5} << QList<int>{1, 4} << QList<int>{2, 4} << QStringList{"2.00", "5.00"}
        << QStringList{"2.00", "9.00"};
    // The sums are those of the numbers shown, so the subtotal adds up.
    QTest::newRow("sums of what is shown") << QList<StatementRow>{line("A", "1", "1.40"), line("A", "1", "1.40")}
                                           << QList<int>{3} << QList<int>{1} << QList<int>{2} << QStringList{"2.00"}
                                           << QStringList{"2.80"};
    // A note of one line still gets its subtotal row, and its group starts and ends on the same
    // row.
    QTest::newRow("one line") << QList<StatementRow>{line("A", "1.00", "1.00")} << QList<int>{2} << QList<int>{1}
                              << QList<int>{1} << QStringList{"1.00"} << QStringList{"1.00"};
    // Without lines there is no group, so not even a zero subtotal is added.
    QTest::newRow("empty") << QList<StatementRow>{} << QList<int>{} << QList<int>{} << QList<int>{} << QStringList{}
                           << QStringList{};
}

// Walks the laid-out rows once, collects the position, group and sums of each subtotal row, and
// compares these lists with the expected columns.
void TstDuiZhangDan::subtotalLayout()
{
    QFETCH(QList<StatementRow>, plain);
    QFETCH(QList<int>, subtotalRows);
    QFETCH(QList<int>, groupFirst);
    QFETCH(QList<int>, groupLast);
    QFETCH(QStringList, quantities);
    QFETCH(QStringList, amounts);
    // The orl:: is needed: inside this class the bare name would find the test slot, which hides
    // the function in the namespace.
    const QList<StatementRow> out = orl::subtotalLayout(plain, StatementFormats{});
    QCOMPARE(out.size(), plain.size() + subtotalRows.size());
    QList<int> rows, first, last, borders;
    QStringList q, a;
    for (int i = 0; i < out.size(); ++i) {
        const StatementRow& r = out.at(i);
        // Looked at before the subtotal test below, because the border sits on an ordinary line
        // that the continue would skip.
        if (r.bottomBorder)
            borders << i + 1;
        if (!r.subtotal)
            continue;
        rows << i + 1;
        first << r.groupFirst;
        last << r.groupLast;
        q << r.cells.at(StatementStore::ShuLiang);
        a << r.cells.at(StatementStore::JinE);
        // Nothing else is written into a subtotal row.
        for (int c = 0; c < StatementStore::ColumnCount; ++c)
            if (c != StatementStore::ShuLiang && c != StatementStore::JinE)
                QCOMPARE(r.cells.at(c), QString());
    }
    QCOMPARE(rows, subtotalRows);
    QCOMPARE(first, groupFirst);
    QCOMPARE(last, groupLast);
    QCOMPARE(borders, groupLast); // the red line closes each group's last line
    QCOMPARE(q, quantities);
    QCOMPARE(a, amounts);
}

void TstDuiZhangDan::mergeBlocks()
{
    // Notes A and B on one day for one customer, C the next day.
    const QList<StatementRow> rows = {line("A", "1", "1"), line("A", "1", "1"), line("B", "1", "1"),
                                      line("C", "1", "1", "2024-02-02")};
    // A span is first row, column and number of rows, counted from 0. {0, 0, 3} is the date shared
    // by A, A and B. Blocks of one row, such as C, give no span.
    const QList<CellSpan> spans = mergeSpans(rows);
    // The date merges across notes; the customer only within a note's block.
    QCOMPARE(spans, (QList<CellSpan>{{0, 0, 3}, {0, 1, 2}, {0, 2, 2}, {0, 3, 2}}));
    // With subtotal rows in between, nothing merges across a note.
    const QList<CellSpan> withSubtotals = mergeSpans(orl::subtotalLayout(rows, StatementFormats{}));
    // The rows are now A, A, subtotal, B, subtotal, C, subtotal. The empty date cell of A's
    // subtotal ends the date block, which shrinks from 3 rows to 2.
    QCOMPARE(withSubtotals, (QList<CellSpan>{{0, 0, 2}, {0, 1, 2}, {0, 2, 2}, {0, 3, 2}}));
}

// Checks the plain statement against its settings, then switches the same window to the subtotal
// layout. The formats must be set before the window loads.
void TstDuiZhangDan::linesInOrderWithFormats()
{
    test::TestEnv env;
    Database& db = env.db();
    addNotes(db);
    test::setSetting(db, QStringLiteral("数量格式"), QStringLiteral("#0"));
    test::setSetting(db, QStringLiteral("单价格式"), QStringLiteral("#0.000"));
    db.exec(QStringLiteral("DELETE FROM DT_单据参数 WHERE 参数名称 = '金额格式'")); // missing: #0.00
    DuiZhangDan w(nullptr, &db);
    load(w, QStringLiteral("甲公司"));
    // By date, then entry order (N2 before N1), then line order.
    QCOMPARE(columnOf(w, StatementStore::SongHuoDanHao), (QStringList{"N2", "N2", "N1", "N0", "N0"}));
    QCOMPARE(columnOf(w, StatementStore::ChanPinMingCheng), (QStringList{"a", "b", "c", "d", "e"}));
    QCOMPARE(columnOf(w, StatementStore::SongHuoRiQi).first(), QStringLiteral("2024-02-03"));
    // The quantity format's decimals are a minimum.
    QCOMPARE(columnOf(w, StatementStore::ShuLiang), (QStringList{"2", "1.5", "1.4", "1.4", "1.4"}));
    QCOMPARE(columnOf(w, StatementStore::DanJia), (QStringList{"1.005", "2.125", "10.000", "10.000", "10.000"}));
    // Amounts are rounded for display only: 1.5 * 2.125 = 3.1875 shows as 3.19.
    QCOMPARE(columnOf(w, StatementStore::JinE), (QStringList{"2.01", "3.19", "14.00", "14.00", "14.00"}));
    QCOMPARE(w.model()->headerData(StatementStore::JinE, Qt::Horizontal).toString(), QStringLiteral("金额"));
    // Totals of the stored values: 2 + 1.5 + 3 * 1.4 = 7.7; 2.01 + 3.1875 + 42 = 47.1975.
    QCOMPARE(w.label(statementtotal::Quantity)->text(), QStringLiteral("7.7"));
    QCOMPARE(w.label(statementtotal::Amount)->text(), QStringLiteral("47.20"));
    // isVisibleTo() is used because the window is not shown here: isVisible() would be false for
    // both buttons.
    QVERIFY(w.command(groupcmd::Merge)->isVisibleTo(&w));
    QVERIFY(!w.command(groupcmd::Unmerge)->isVisibleTo(&w));
    QVERIFY(env.prompt.shown.isEmpty());

    // The subtotal layout: N2 in rows 1-2, subtotal 3; N1 row 4, subtotal 5;
    // N0 rows 6-7, subtotal 8. Totals stay.
    w.Command_Click(groupcmd::Subtotals);
    // Five lines and one subtotal for each of the three notes.
    QCOMPARE(w.model()->rowCount(), 8);
    // The sums keep the decimals they need under "#0": 2 + 1.5 gives 3.5 and 1.4 + 1.4 gives 2.8.
    QCOMPARE(columnOf(w, StatementStore::ShuLiang), (QStringList{"2", "1.5", "3.5", "1.4", "1.4", "1.4", "1.4", "2.8"}));
    QCOMPARE(columnOf(w, StatementStore::JinE).at(2), QStringLiteral("5.20"));
    // Index 1 is N2's second line, the last of its group. The border is drawn under the amount but
    // not under the remarks column.
    QVERIFY(w.model()->index(1, StatementStore::JinE).data(StatementModel::BottomBorderRole).toBool());
    QVERIFY(!w.model()->index(1, StatementStore::BeiZhu).data(StatementModel::BottomBorderRole).toBool());
    QCOMPARE(w.label(statementtotal::Amount)->text(), QStringLiteral("47.20"));
}

// A statement without lines still shows a total, and that zero follows each format: "#0.000" gives
// 0.000 and "#0" gives 0.
void TstDuiZhangDan::emptyStatement_data()
{
    QTest::addColumn<QString>("quantityFormat");
    QTest::addColumn<QString>("amountFormat");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    QTest::newRow("#0 and #0.00") << "#0" << "#0.00" << "0" << "0.00";
    QTest::newRow("#0.000 and #0") << "#0.000" << "#0" << "0.000" << "0";
}

void TstDuiZhangDan::emptyStatement()
{
    QFETCH(QString, quantityFormat);
    QFETCH(QString, amountFormat);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    test::TestEnv env;
    Database& db = env.db();
    // The tables hold notes, so the empty result comes from the condition and not from empty
    // tables.
    addNotes(db);
    test::setSetting(db, QStringLiteral("数量格式"), quantityFormat);
    test::setSetting(db, QStringLiteral("金额格式"), amountFormat);
    DuiZhangDan w(nullptr, &db);
    load(w, QStringLiteral("无此客户"));
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(w.label(statementtotal::Quantity)->text(), quantity);
    QCOMPARE(w.label(statementtotal::Amount)->text(), amount);
    // The subtotal view of nothing is also nothing: no row is added and no prompt appears.
    w.Command_Click(groupcmd::Subtotals);
    QCOMPARE(w.model()->rowCount(), 0);
    QVERIFY(env.prompt.shown.isEmpty());
}

// Follows the merged state through three presses: merge, change of view, unmerge. The state
// belongs to the window and survives the change of view, while the spans are worked out again for
// the new rows.
void TstDuiZhangDan::mergeHoldsAcrossViews()
{
    test::TestEnv env;
    Database& db = env.db();
    addNotes(db);
    DuiZhangDan w(nullptr, &db);
    load(w, QStringLiteral("甲公司"));
    // The window must be shown, since isVisible() below is false for any button of a hidden
    // window.
    w.show();
    QTest::mouseClick(w.command(groupcmd::Merge), Qt::LeftButton); // 分组合并
    QVERIFY(w.isMerged());
    QVERIFY(!w.command(groupcmd::Merge)->isVisible());
    QVERIFY(w.command(groupcmd::Unmerge)->isVisible());
    // N2, N2, N1 share the date; N2's two lines share their number.
    QVERIFY(w.shownSpans().contains(CellSpan{0, 0, 3}));
    QVERIFY(w.shownSpans().contains(CellSpan{0, 1, 2}));
    QCOMPARE(w.grid()->rowSpan(0, 0), 3);

    QTest::mouseClick(w.command(groupcmd::Subtotals), Qt::LeftButton); // 分组带小合计
    QVERIFY(w.isMerged());
    QVERIFY(w.command(groupcmd::Unmerge)->isVisible());
    // The old date span of 3 rows would now run over N2's subtotal row, so the spans must match
    // those of the rows in the model now.
    QCOMPARE(w.shownSpans(), mergeSpans(w.model()->table().rows));
    QCOMPARE(w.grid()->rowSpan(0, 1), 2);
    QCOMPARE(w.grid()->rowSpan(2, 0), 1); // the subtotal row stands alone

    QTest::mouseClick(w.command(groupcmd::Unmerge), Qt::LeftButton); // 取消合并
    QVERIFY(!w.isMerged());
    QVERIFY(w.shownSpans().isEmpty());
    QCOMPARE(w.grid()->rowSpan(0, 1), 1);
    QVERIFY(w.command(groupcmd::Merge)->isVisible());
    QVERIFY(!w.command(groupcmd::Unmerge)->isVisible());
}

// In the all-fields view a column takes its caption from 显示名, looked up by 字段名. The captions are
// changed before the window is made, and the columns are then found by caption.
void TstDuiZhangDan::allFieldsCaptions()
{
    test::TestEnv env;
    Database& db = env.db();
    addNotes(db);
    mainState().strYongHuID = QStringLiteral("1");
    db.exec(QStringLiteral("UPDATE DT_表字段 SET 显示名 = '车牌' WHERE 字段名 = '预备字段1'"));
    db.exec(QStringLiteral("UPDATE DT_表字段 SET 显示名 = '货品' WHERE 字段名 = '产品名称'"));
    DuiZhangDan w(nullptr, &db);
    load(w, QStringLiteral("甲公司"));
    w.Command1_Click(statementcmd::ShowAllFields);
    const StatementTable& t = w.model()->table();
    QVERIFY(t.columns.contains(QStringLiteral("车牌")));
    QVERIFY(t.columns.contains(QStringLiteral("货品")));
    QVERIFY(!t.columns.contains(QStringLiteral("预备字段1")));
    QVERIFY(t.columns.contains(QStringLiteral("单据备注"))); // no row: its own name
    QCOMPARE(t.columns.first(), QStringLiteral("制单人"));
    // Entry order, not date order, and unformatted.
    QCOMPARE(t.rows.size(), 5);
    const int no = int(t.columns.indexOf(QStringLiteral("送货单号")));
    QCOMPARE(t.rows.first().cells.at(no), QStringLiteral("N2"));
    QCOMPARE(t.rows.last().cells.at(no), QStringLiteral("N0"));
    const int price = int(t.columns.indexOf(QStringLiteral("单价")));
    // Product a, with key 11, comes first although b was inserted before it, so within a note the
    // line key decides here too.
    QCOMPARE(t.rows.first().cells.at(price), QStringLiteral("1.005"));
    QVERIFY(env.prompt.shown.isEmpty());
}

// Four buttons share two rights: showing all fields falls under the export right, and the preview
// under the print right.
void TstDuiZhangDan::rights_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("button");
    QTest::newRow("显示所有字段") << "导出EXCEL" << 3;
    QTest::newRow("导出EXCEL") << "导出EXCEL" << 2;
    QTest::newRow("打印") << "打印" << 1;
    QTest::newRow("预览") << "打印" << 0;
}

// A refused press must prompt and change nothing. The columns are kept from before the presses
// because a wrongly permitted all-fields press would replace them.
void TstDuiZhangDan::rights()
{
    QFETCH(QString, right);
    QFETCH(int, button);
    test::TestEnv env;
    Database& db = env.db();
    addNotes(db);
    test::denyRight(db, QStringLiteral("对账单"), right);
    DuiZhangDan w(nullptr, &db);
    load(w, QStringLiteral("甲公司"));
    const QStringList before = w.model()->table().columns;
    // Tested at every press.
    for (int i = 0; i < 2; ++i)
        w.Command1_Click(button);
    QCOMPARE(env.prompt.texts(), (QStringList{kNoRight, kNoRight}));
    QCOMPARE(env.prompt.shown.first().icon, Prompt::Exclamation);
    QCOMPARE(w.model()->table().columns, before);
    // Without the denial the same operator is let through.
    db.exec(QStringLiteral("DELETE FROM 权限表"));
    // Clears the two refusals from above, which would otherwise make the last check fail.
    env.prompt.clear();
    w.Command1_Click(button);
    // Only the refusal is ruled out. A permitted press may prompt for other reasons, as printing
    // does here, where no report template has been put in place.
    QVERIFY(!env.prompt.texts().contains(kNoRight));
}

// Opens the window the way the program does, by name with a set of properties. There is no call of
// load() here: the five rows show that opening has already run the query.
void TstDuiZhangDan::openedThroughRegistry()
{
    test::TestEnv env;
    addNotes(env.db());
    WindowRegistry r;
    registerQueriesWindows(r);
    // The condition is a type of its own, so it has to be wrapped with QVariant::fromValue. From
    // and To come back as ks() and js().
    auto* w = r.get<DuiZhangDan>(QStringLiteral("DuiZhangDan"), nullptr,
                                 {{QStringLiteral("Where"), QVariant::fromValue(customer(QStringLiteral("甲公司")))},
                                  {QStringLiteral("From"), QDate(2024, 2, 1)},
                                  {QStringLiteral("To"), QDate(2024, 2, 29)}});
    QVERIFY(w);
    QCOMPARE(w->model()->rowCount(), 5);
    QCOMPARE(w->ks(), QDate(2024, 2, 1));
    QCOMPARE(w->js(), QDate(2024, 2, 29));
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    r.unload(QStringLiteral("DuiZhangDan"));
}

// Loads good rows first, so that there is something to keep, then breaks the condition. The
// subtotal button queries again with sql_where, which is how the bad column is reached.
void TstDuiZhangDan::failingQueryReported()
{
    test::TestEnv env;
    Database& db = env.db();
    addNotes(db);
    DuiZhangDan w(nullptr, &db);
    load(w, QStringLiteral("甲公司"));
    w.sql_where = {QStringLiteral(" WHERE no_such_column = ?"), {1}};
    w.Command_Click(groupcmd::Subtotals);
    QCOMPARE(env.prompt.shown.size(), 1);
    // Only the start of the message is compared: it names the form and the procedure, and what
    // follows the comma is left open.
    QVERIFY(env.prompt.shown.first().text.startsWith(QStringLiteral("出错:DuiZhangDan.frm，过程：group_subtotals,")));
    QCOMPARE(w.model()->rowCount(), 5); // the grid keeps what it showed
}

QTEST_MAIN(TstDuiZhangDan)
#include "tst_duizhangdan.moc"
