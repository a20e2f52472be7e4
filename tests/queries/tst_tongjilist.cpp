// The summary statistics: their groups over the statistics view, the
// conditions they honour, the result list and its export.
#include "TestEnv.h"

#include "platform/grid/ListGrid.h"
#include "platform/sheet/SheetReader.h"
#include "queries/QueriesWindows.h"
#include "queries/QueryConditions.h"
#include "queries/Statistics.h"
#include "queries/TongJiList.h"
#include "services/MainModule.h"
#include "services/SheetExportDialog.h"
#include "services/WindowRegistry.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

using namespace orl;

namespace {

// Seeds a small database, opens the summary window over it and compares the grid, the messages and
// the exported workbook with figures worked out by hand. addNotes supplies the data, open builds
// the window from a statistic number and a WHERE clause, and headers and rowTexts turn its grid
// into comparable text. Exports run through the test prompt, so its file answer has to be set
// before the export is clicked; without one the dialog counts as cancelled. Each test makes its
// TestEnv ahead of the window, so the window is destroyed first.
const QString kNoRight = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");

// Two notes of this year for two customers, a voided one and one of last
// year. 螺丝 (P1) is sold at 1.1 and at 1.2; 螺母 (P2) in 0.1 + 0.2.
void addNotes(Database& db)
{
    // Two fixed decimals would turn 4.1 into 4.10, so the expected texts also show that this
    // format is not applied to the list.
    test::setSetting(db, QStringLiteral("数量格式"), QStringLiteral("#0.00"));
    const auto note = [&](const char* no, const char* date, const char* customer, int customerId, const char* seller,
                          const char* car, const char* state) {
        // The note's own 数量 and 金额 are stored as 0, so a total that is not zero can only have come
        // from the item lines.
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 送货日期, 制单时间, 客户编号, 客户名称, 业务员, "
                               "送货车号, 单据状态, 数量, 金额) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                {QString::fromUtf8(no), QString::fromUtf8(date), QString::fromUtf8(date) + QStringLiteral(" 09:00:00"),
                 customerId, QString::fromUtf8(customer), QString::fromUtf8(seller), QString::fromUtf8(car),
                 QString::fromUtf8(state)});
    };
    const auto item = [&](const char* no, const char* code, double q, double price, double cost) {
        const bool screw = QByteArray(code) == "P1";
        // The code alone picks name and category: anything other than P1 becomes 螺母 of 螺母类.
        db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 单位, 数量, 单价, 金额, "
                               "成本价, 产品类别) VALUES (?, ?, ?, 'M8', '个', ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(no), QString::fromUtf8(code), screw ? QStringLiteral("螺丝") : QStringLiteral("螺母"),
                 q, price, q * price, cost, screw ? QStringLiteral("螺丝类") : QStringLiteral("螺母类")});
    };
    // Adds up to quantity 3 + 1 + 0.1 = 4.1, sales 3.3 + 1.2 + 0.1 = 4.6, cost 1.5 + 0.5 + 0.025 =
    // 2.025 and profit 4.6 - 2.025 = 2.575.
    note("N1", "2024-03-05", "甲公司", 1, "张三", "粤A", "未打印");
    item("N1", "P1", 3, 1.1, 0.5);
    item("N1", "P1", 1, 1.2, 0.5);
    item("N1", "P2", 0.1, 1, 0.25);
    // Quantity 2.2, sales 2.2 + 0.2 = 2.4, cost 1 + 0.05 = 1.05, profit 1.35.
    note("N2", "2024-04-02", "乙公司", 2, "李四", "粤B", "已签回");
    item("N2", "P1", 2, 1.1, 0.5);
    item("N2", "P2", 0.2, 1, 0.25);
    // The date lies inside the range, so the state alone has to keep this note out; counted by
    // mistake, it would lift the 4.1 of 甲公司 to 104.1.
    note("N3", "2024-04-03", "甲公司", 1, "张三", "粤A", "已作废");
    item("N3", "P1", 100, 1.1, 0.5);
    // Differs from N1 in the date, not in customer, seller, car or state, so only the lower date
    // limit excludes its 7 pieces.
    note("N4", "2023-12-30", "甲公司", 1, "张三", "粤A", "未打印");
    item("N4", "P1", 7, 1.1, 0.5);
}

QueryConditions thisYear()
{
    // The year is fixed rather than taken from the clock, to match the dates in addNotes on
    // whatever day the tests run.
    QueryConditions c;
    c.songHuoRiQiFrom = QStringLiteral("2024-01-01");
    c.songHuoRiQiTo = QStringLiteral("2024-12-31");
    return c;
}

// The statistic's list as the result window shows it.
std::unique_ptr<TongJiList> open(int statistic, const QueryConditions& c)
{
    WindowRegistry r;
    registerQueriesWindows(r);
    // There is no parent to delete the window, so the returned unique_ptr owns it. Both properties
    // go in with the request, the conditions already turned into SQL by where_stats.
    QDialog* w = r.get(QStringLiteral("TongJiList"), nullptr,
                       {{QStringLiteral("Statistic"), statistic},
                        {QStringLiteral("Where"), QVariant::fromValue(where_stats(c))}});
    // The cast gives null for a window of another class, which groups() checks before it uses the
    // result.
    return std::unique_ptr<TongJiList>(qobject_cast<TongJiList*>(w));
}

QStringList headers(const ListGrid& g)
{
    // Left to right and unsorted, so a comparison also pins the column order.
    QStringList out;
    for (int c = 0; c < g.columnCount(); ++c)
        out << g.headerText(c);
    return out;
}

QStringList rowTexts(const ListGrid& g)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.columnCount(); ++c)
            cells << g.text(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    // Sorting makes the comparison independent of the order in which the query returns its groups;
    // expected lists of several rows must be sorted the same way.
    out.sort();
    return out;
}

// 导出EXCEL into the file name in the test folder, read back into sheet.
// Empty on success, else what went wrong.
QString exportAndRead(test::TestEnv& env, TongJiList& w, const QString& name, SheetReader& sheet)
{
    const QString file = env.path(name);
    // The click below asks for the file name at once, so the answer has to be waiting.
    env.prompt.answerFile(file);
    w.Command1_Click(tallycmd::Export);
    const QStringList messages = env.prompt.texts(QStringLiteral("message"));
    // Compares the whole list of messages: a second message beside the done text counts as a
    // failure too.
    if (messages != QStringList{exportDoneText(file)})
        return messages.join(QLatin1Char('|'));
    return sheet.open(file) ? QString() : QStringLiteral("cannot read ") + file;
}

} // namespace

// QtTest calls each _data slot ahead of the test of the same name and then runs that test once per
// row, with init() before each run. The slots hand nothing to one another; what a test needs it
// seeds itself.
class TstTongJiList : public QObject {
    Q_OBJECT
private slots:
    void init() { mainState().strYongHuID = QStringLiteral("1"); }
    void groups_data();
    void groups();
    void measures_data();
    void measures();
    void wideFiguresShowWhole();
    void voidedOnlyWhenChosen();
    void nothingMatches();
    void exportNames_data();
    void exportNames();
    void exportReadBack();
    void failedWriteIsNoSuccess();
    void exportRefused();
    void rejectedQueryReported();
    void printButtonsDoNothing();
};

void TstTongJiList::groups_data()
{
    QTest::addColumn<int>("statistic");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("rows");   // sorted, cells joined by |

    // The query's values, whatever the note formats say (数量格式 is "#0.00"
    // here): sums as summed, 成本额 and 利润额 to four decimals.
    const QStringList measures{"总数量", "销售额", "成本额", "利润额"};
    // The month is the date cut to year and month, 2024-03-05 giving 2024-03. Each customer has a
    // single counting note, so this statistic and the next differ in the month column and not in
    // their figures.
    QTest::newRow("0") << 0 << "按客户及月份(统计)" << QStringList{"客户编号", "客户名称", "送货年月"} + measures
                       << QStringList{"1|甲公司|2024-03|4.1|4.6|2.025|2.575", "2|乙公司|2024-04|2.2|2.4|1.05|1.35"};
    QTest::newRow("1") << 1 << "按客户(统计)" << QStringList{"客户编号", "客户名称"} + measures
                       << QStringList{"1|甲公司|4.1|4.6|2.025|2.575", "2|乙公司|2.2|2.4|1.05|1.35"};
    // Cars, and sellers further down, are paired with the customers one to one in addNotes, which
    // is why the same two sets of figures return under other keys.
    QTest::newRow("2") << 2 << "按送货车号及月份(统计)" << QStringList{"送货车号", "送货年月"} + measures
                       << QStringList{"粤A|2024-03|4.1|4.6|2.025|2.575", "粤B|2024-04|2.2|2.4|1.05|1.35"};
    QTest::newRow("3") << 3 << "按送货车号(统计)" << QStringList{"送货车号"} + measures
                       << QStringList{"粤A|4.1|4.6|2.025|2.575", "粤B|2.2|2.4|1.05|1.35"};
    QTest::newRow("4") << 4 << "按业务员及月份(统计)" << QStringList{"业务员", "送货年月"} + measures
                       << QStringList{"张三|2024-03|4.1|4.6|2.025|2.575", "李四|2024-04|2.2|2.4|1.05|1.35"};
    QTest::newRow("5") << 5 << "按业务员(统计)" << QStringList{"业务员"} + measures
                       << QStringList{"张三|4.1|4.6|2.025|2.575", "李四|2.2|2.4|1.05|1.35"};
    // One product sold at two prices gives two rows; 0.1 + 0.2 shows as 0.3.
    QTest::newRow("6 by product and price")
        << 6 << "按产品(统计)"
        << QStringList{"产品编号", "产品名称", "规格", "销售单价", "总数量", "销售额", "成本价", "成本额", "利润额"}
        << QStringList{"P1|螺丝|M8|1.1|5|5.5|0.5|2.5|3", "P1|螺丝|M8|1.2|1|1.2|0.5|0.5|0.7",
                       "P2|螺母|M8|1|0.3|0.3|0.25|0.075|0.225"};
    // The month splits what statistic 6 adds up: P1 at 1.1 is 3 pieces in March and 2 in April
    // here, 5 in one row there.
    QTest::newRow("7")
        << 7 << "按产品及月份(统计)"
        << QStringList{"产品编号", "产品名称", "规格", "送货年月", "销售单价", "总数量", "销售额", "成本价", "成本额",
                       "利润额"}
        << QStringList{"P1|螺丝|M8|2024-03|1.1|3|3.3|0.5|1.5|1.8",
                       "P1|螺丝|M8|2024-03|1.2|1|1.2|0.5|0.5|0.7",
                       "P1|螺丝|M8|2024-04|1.1|2|2.2|0.5|1|1.2",
                       "P2|螺母|M8|2024-03|1|0.1|0.1|0.25|0.025|0.075",
                       "P2|螺母|M8|2024-04|1|0.2|0.2|0.25|0.05|0.15"};
    // Price is no group here, so both prices of P1 fall together: quantity 3 + 1 + 2 = 6, sales
    // 3.3 + 1.2 + 2.2 = 6.7, cost 6 × 0.5 = 3.
    QTest::newRow("8") << 8 << "按产品类别(统计)" << QStringList{"产品类别"} + measures
                       << QStringList{"螺丝类|6|6.7|3|3.7", "螺母类|0.3|0.3|0.075|0.225"};
    QTest::newRow("9") << 9 << "按产品类别及月份(统计)" << QStringList{"产品类别", "送货年月"} + measures
                       << QStringList{"螺丝类|2024-03|4|4.5|2|2.5", "螺丝类|2024-04|2|2.2|1|1.2",
                                      "螺母类|2024-03|0.1|0.1|0.025|0.075", "螺母类|2024-04|0.2|0.2|0.05|0.15"};
}

void TstTongJiList::groups()
{
    QFETCH(int, statistic);
    QFETCH(QString, caption);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, rows);
    test::TestEnv env;
    addNotes(env.db());
    auto w = open(statistic, thisYear());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(headers(*w->grid()), columns);
    QStringList expected = rows;
    // Puts the rows in the order rowTexts() uses, so the table above may list them in any order.
    expected.sort();
    QCOMPARE(rowTexts(*w->grid()), expected);
    // A rejected query would have left a message, so silence confirms that the statement ran.
    QVERIFY(env.prompt.shown.isEmpty());
}

using Line = QList<double>;   // 数量, 单价, 成本价

void TstTongJiList::measures_data()
{
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QStringList>("shown");   // 销售单价, 总数量, 销售额, 成本价, 成本额, 利润额
    // 5.7345 × 2 = 11.469. Under the format #0 the quantity would read 6.
    QTest::newRow("sum unrounded under 数量格式 #0")
        << QList<Line>{{5.7345, 2, 1}} << QStringList{"2", "5.7345", "11.469", "1", "5.7345", "5.7345"};
    QTest::newRow("price kept under 单价格式 #0")
        << QList<Line>{{1, 0.005, 0}} << QStringList{"0.005", "1", "0.005", "0", "0", "0.005"};
    // As doubles 0.1 + 0.2 gives 0.30000000000000004. Price and cost price agree, so both lines
    // form one group.
    QTest::newRow("binary noise hidden")
        << QList<Line>{{0.1, 1, 0}, {0.2, 1, 0}} << QStringList{"1", "0.3", "0.3", "0", "0", "0.3"};
    // The profit is rounded from the exact difference and not from the rounded cost: 1 - 0.00015 =
    // 0.99985 gives 0.9999, whereas 1 - 0.0002 would give 0.9998. The cost price itself is shown
    // unrounded.
    QTest::newRow("currency: four decimals, half away from zero")
        << QList<Line>{{1, 1, 0.00015}} << QStringList{"1", "1", "1", "0.00015", "0.0002", "0.9999"};
    QTest::newRow("currency of a long fraction")
        << QList<Line>{{1, 10, 3.14159265}} << QStringList{"10", "1", "10", "3.14159265", "3.1416", "6.8584"};
    QTest::newRow("whole numbers stay whole")
        << QList<Line>{{100, 2, 1.5}} << QStringList{"2", "100", "200", "1.5", "150", "50"};
    // Quantity 5 - 7.5 = -2.5, sales 10 - 15 = -5, cost 5 - 7.5 = -2.5, and so profit -5 + 2.5 =
    // -2.5.
    QTest::newRow("a return makes sums negative")
        << QList<Line>{{5, 2, 1}, {-7.5, 2, 1}} << QStringList{"2", "-2.5", "-5", "1", "-2.5", "-2.5"};
}

// Statistic 6 of one product: the list shows the query's values and the
// export writes them as number cells.
void TstTongJiList::measures()
{
    QFETCH(QList<Line>, lines);
    QFETCH(QStringList, shown);
    test::TestEnv env;
    Database& db = env.db();
    for (const char* key : {"数量格式", "单价格式", "金额格式"})
        test::setSetting(db, QString::fromUtf8(key), QStringLiteral("#0"));
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 送货日期, 客户名称, 单据状态) "
                           "VALUES ('N1', '2024-05-06', '甲公司', '未打印')"));
    // The lines of one data row share product, price and cost price, so they must collapse into
    // the single group checked below.
    for (const Line& l : lines)
        db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 数量, 单价, 金额, 成本价) "
                               "VALUES ('N1', 'P1', '螺丝', 'M8', ?, ?, ?, ?)"),
                {l[0], l[1], l[0] * l[1], l[2]});
    auto w = open(6, thisYear());
    QCOMPARE(w->grid()->rowCount(), 1);
    QStringList texts;
    // Columns 0 to 2 hold the texts 产品编号, 产品名称 and 规格; the six figures start at 3, hence the c - 3
    // further down.
    for (int c = 3; c <= 8; ++c)
        texts << w->grid()->text(0, c);
    QCOMPARE(texts, shown);

    SheetReader sheet;
    const QString exported = exportAndRead(env, *w, QStringLiteral("产品.xlsx"), sheet);
    QVERIFY2(exported.isEmpty(), qPrintable(exported));
    QCOMPARE(sheet.rowCount(), 2);
    QCOMPARE(sheet.value(1, 0), QVariant(QStringLiteral("P1")));
    for (int c = 3; c <= 8; ++c) {
        const QVariant v = sheet.value(1, c);
        QCOMPARE(v.typeId(), QMetaType::Double);
        QCOMPARE(v.toDouble(), shown.at(c - 3).toDouble());
    }
}

// A year's sums run to many digits: every figure column widens to its
// longest figure, none is shown cut ("1219326…").
void TstTongJiList::wideFiguresShowWhole()
{
    test::TestEnv env;
    Database& db = env.db();
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 送货日期, 客户名称, 单据状态) "
                           "VALUES ('N1', '2024-05-06', '甲公司', '未打印')"));
    db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 数量, 单价, 金额, 成本价) "
                           "VALUES ('N1', 'P1', '螺丝', 'M8', 123456789.125, 98765.4321, 12193263111263.5, 0.125)"));
    auto w = open(6, thisYear());
    QCOMPARE(w->grid()->rowCount(), 1);
    QStringList figures;
    for (int c = 3; c <= 8; ++c)
        figures << w->grid()->headerText(c);
    // Three decimals and nine digits ahead of the point must appear in full before it makes sense
    // to measure widths.
    QCOMPARE(w->grid()->text(0, 4), QStringLiteral("123456789.125"));
    // The fitting may finish only after open() has returned. QTRY_VERIFY keeps events running
    // until it has; measuring earlier could judge the old widths.
    QTRY_VERIFY(w->grid()->figuresFitted());
    QCOMPARE(test::cutCell(*w->grid(), figures), QString());
}

void TstTongJiList::voidedOnlyWhenChosen()
{
    test::TestEnv env;
    addNotes(env.db());
    QueryConditions c = thisYear();
    // Choosing the voided state turns the default round: only N3 counts, with 100 pieces, sales
    // 110, cost 50 and profit 60.
    c.danJuZhuangTai = QStringLiteral("已作废");
    auto w = open(1, c);
    QCOMPARE(rowTexts(*w->grid()), QStringList{"1|甲公司|100|110|50|60"});
    // One chosen state narrows to it alone.
    c.danJuZhuangTai = QStringLiteral("已签回");
    // The new window is built before the assignment deletes the old one, so for a moment both
    // exist on the same database.
    w = open(1, c);
    QCOMPARE(rowTexts(*w->grid()), QStringList{"2|乙公司|2.2|2.4|1.05|1.35"});
}

void TstTongJiList::nothingMatches()
{
    test::TestEnv env;
    addNotes(env.db());
    QueryConditions c = thisYear();
    c.keHuMingCheng = QStringLiteral("无此客户");
    auto w = open(5, c);
    // Grouped sums over no notes give no row at all, whereas an ungrouped sum would give one row
    // of nulls.
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(headers(*w->grid()), (QStringList{"业务员", "总数量", "销售额", "成本额", "利润额"}));

    SheetReader sheet;
    const QString exported = exportAndRead(env, *w, QStringLiteral("空.xlsx"), sheet);
    QVERIFY2(exported.isEmpty(), qPrintable(exported));
    // An empty result still exports: the workbook holds the heading row alone.
    QCOMPARE(sheet.rowCount(), 1);
    QCOMPARE(sheet.rows().first(), (QVariantList{"业务员", "总数量", "销售额", "成本额", "利润额"}));
}

void TstTongJiList::exportNames_data()
{
    QTest::addColumn<int>("statistic");
    QTest::addColumn<QString>("proposed");
    for (int i = 0; i < statistics::kCount; ++i)
        QTest::newRow(qPrintable(QString::number(i))) << i << statistics::caption(i) + QStringLiteral(".xlsx");
    // The expected names above come from caption() itself, so these two literals tie it to real
    // text.
    QVERIFY(statistics::caption(1) == QStringLiteral("按客户(统计)"));
    QVERIFY(statistics::caption(9) == QStringLiteral("按产品类别及月份(统计)"));
}

// The proposed name is the caption; cancelling the dialog writes nothing
// and says nothing.
void TstTongJiList::exportNames()
{
    QFETCH(int, statistic);
    QFETCH(QString, proposed);
    test::TestEnv env;
    addNotes(env.db());
    auto w = open(statistic, thisYear());
    // Listed after seeding and opening, so that only the export could make a difference.
    const QStringList before = env.files();
    w->Command1_Click(tallycmd::Export);
    QCOMPARE(env.prompt.texts(QStringLiteral("save")), QStringList{proposed});
    QCOMPARE(env.prompt.shown.first().title, QStringLiteral("另存为EXCEL电子表格"));
    QCOMPARE(env.prompt.texts(QStringLiteral("message")), QStringList());
    QCOMPARE(env.files(), before);
}

void TstTongJiList::exportReadBack()
{
    test::TestEnv env;
    addNotes(env.db());
    auto w = open(6, thisYear());
    const QString file = env.path(QStringLiteral("产品.xlsx"));
    env.prompt.answerFile(file);
    // Clicks the real button where other tests call the handler, so its connection is covered too.
    QTest::mouseClick(w->command1(tallycmd::Export), Qt::LeftButton);
    QCOMPARE(env.prompt.texts(QStringLiteral("message")), QStringList{exportDoneText(file)});
    SheetReader sheet;
    QVERIFY(sheet.open(file));
    QCOMPARE(sheet.rowCount(), 4);
    QCOMPARE(sheet.text(0, 3), QStringLiteral("销售单价"));
    // Numbers stay numbers, as shown: no binary noise of 0.1 + 0.2.
    bool found = false;
    // Row order is not assumed: P2 is searched for, and found makes sure the checks inside the
    // loop ran at least once.
    for (int r = 1; r < 4; ++r) {
        if (sheet.text(r, 0) != QLatin1String("P2"))
            continue;
        found = true;
        QCOMPARE(sheet.value(r, 4).typeId(), QMetaType::Double);
        QCOMPARE(sheet.value(r, 4).toDouble(), 0.3);
        QCOMPARE(sheet.value(r, 5).toDouble(), 0.3);
    }
    QVERIFY(found);
}

void TstTongJiList::failedWriteIsNoSuccess()
{
    test::TestEnv env;
    addNotes(env.db());
    auto w = open(1, thisYear());
    // The folder in this path does not exist, so the file cannot be created. The last check makes
    // sure that the export did not create the folder either.
    env.prompt.answerFile(env.path(QStringLiteral("无此目录/统计.xlsx")));
    w->Command1_Click(tallycmd::Export);
    const QStringList m = env.prompt.texts(QStringLiteral("message"));
    QCOMPARE(m.size(), 1);
    QVERIFY2(m.first().startsWith(QStringLiteral("出错:TongJiList.frm，过程：exportEXCEL,")), qPrintable(m.first()));
    QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
    QVERIFY(!QDir(env.path(QStringLiteral("无此目录"))).exists());
}

void TstTongJiList::exportRefused()
{
    test::TestEnv env;
    addNotes(env.db());
    test::denyRight(env.db(), QStringLiteral("汇总统计"), QStringLiteral("导出EXCEL"));
    auto w = open(1, thisYear());
    // With an answer ready, an export that slipped past the right would write the file, and the
    // final check would notice.
    env.prompt.answerFile(env.path(QStringLiteral("统计.xlsx")));
    w->Command1_Click(tallycmd::Export);
    // Takes in prompts of every kind, so it also shows that no save dialog came before the
    // refusal.
    QCOMPARE(env.prompt.texts(), QStringList{kNoRight});
    QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
    QVERIFY(!QFile::exists(env.path(QStringLiteral("统计.xlsx"))));
}

void TstTongJiList::rejectedQueryReported()
{
    test::TestEnv env;
    addNotes(env.db());
    WindowRegistry r;
    registerQueriesWindows(r);
    // Names a column that does not exist, so the database rejects the statement. The clause is
    // passed directly because open() builds its own from QueryConditions.
    const BoundSql bad{QStringLiteral(" WHERE 1=1 AND 无此列 = ?"), {1}};
    auto* w = r.get<TongJiList>(QStringLiteral("TongJiList"), nullptr,
                                {{QStringLiteral("Statistic"), 3}, {QStringLiteral("Where"), QVariant::fromValue(bad)}});
    QVERIFY(w);
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(env.prompt.shown.size(), 1);
    QVERIFY(env.prompt.last()->text.startsWith(QStringLiteral("出错:TongJiList.frm，过程：chaxun,")));
    // No parent and no unique_ptr owns this window, and it has to go before env does.
    delete w;
}

void TstTongJiList::printButtonsDoNothing()
{
    test::TestEnv env;
    addNotes(env.db());
    auto w = open(0, thisYear());
    w->Command1_Click(tallycmd::Preview);
    w->Command1_Click(tallycmd::Print);
    QVERIFY(env.prompt.shown.isEmpty());
    // Still the two groups of statistic 0: neither button disturbed the list.
    QCOMPARE(w->grid()->rowCount(), 2);
}

QTEST_MAIN(TstTongJiList)
#include "tst_tongjilist.moc"
