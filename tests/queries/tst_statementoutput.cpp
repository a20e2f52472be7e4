// The statement's printout through the shipped template and its export:
// which customer is printed, what the page shows, and the exported sheet.
#include "ReportCells.h"
#include "TestEnv.h"

#include "platform/report/Report.h"
#include "platform/sheet/SheetReader.h"
#include "queries/DuiZhangDan.h"
#include "queries/QueryConditions.h"
#include "queries/StatementPrint.h"
#include "services/MainModule.h"
#include "services/SheetExportDialog.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <optional>

using namespace orl;
using report::Report;

namespace {

// The folder is made first because QFile::copy() does not create one. It does not overwrite
// either, so call this once for each TestEnv. A failed QVERIFY returns from this helper only, not
// from the test that called it.
void shipTemplate(test::TestEnv& env)
{
    QDir().mkpath(env.path(QStringLiteral("report")));
    QVERIFY(QFile::copy(QStringLiteral(ORL_SOURCE_DIR "/resources/report/对账单.grf"),
                        env.path(QStringLiteral("report/对账单.grf"))));
}

// 甲公司: N1 (two lines) and N2; 乙公司: N3, between them by date; a note
// of March outside the period.
void addNotes(Database& db)
{
    // Fixes the three formats, so that the texts searched for in the printout are known: a price
    // of 1.5 prints as 1.500, an amount of 3 as 3.00.
    test::setSetting(db, QStringLiteral("数量格式"), QStringLiteral("#0.00"));
    test::setSetting(db, QStringLiteral("单价格式"), QStringLiteral("#0.000"));
    test::setSetting(db, QStringLiteral("金额格式"), QStringLiteral("#0.00"));
    // The fax is NULL to show that its label prints with nothing after it.
    db.exec(QStringLiteral("UPDATE DT_公司资料 SET 公司全称 = '佛山顺达五金有限公司', 地址 = '佛山市南海区', "
                           "电话 = '0757-111', 传真 = NULL WHERE 序号 = 1"));
    const auto note = [&](const char* no, const char* date, const char* customer) {
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 送货日期, 制单时间, 客户名称, 单据状态, 数量, 金额) "
                               "VALUES (?, ?, ?, ?, '未打印', 0, 0)"),
                {QString::fromUtf8(no), QString::fromUtf8(date), QString::fromUtf8(date) + QStringLiteral(" 08:00:00"),
                 QString::fromUtf8(customer)});
    };
    // The amount is quantity times price. N1 comes to 3.00 + 0.25, N3 to 8.00 and N2 to 1.00, so
    // February totals 12.25 over a quantity of 17, and 甲公司 alone 4.25 over 13. The tests below
    // rely on these sums.
    const auto item = [&](const char* no, const char* product, double q, double price) {
        db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品名称, 规格, 单位, 数量, 单价, 金额) "
                               "VALUES (?, ?, 'M8', '个', ?, ?, ?)"),
                {QString::fromUtf8(no), QString::fromUtf8(product), q, price, q * price});
    };
    note("N1", "2024-02-03", "甲公司");
    item("N1", "六角螺栓", 2, 1.5);
    item("N1", "平垫片", 1, 0.25);
    note("N3", "2024-02-05", "乙公司");
    item("N3", "膨胀管", 4, 2);
    note("N2", "2024-02-10", "甲公司");
    item("N2", "弹簧垫圈", 10, 0.1);
    note("N9", "2024-03-01", "甲公司");
    item("N9", "三月货品", 1, 1);
}

// Limits the dates but not the customer, so both companies are in the statement and N9 of March is
// not.
BoundSql february()
{
    QueryConditions c;
    c.songHuoRiQiFrom = QStringLiteral("2024-02-01");
    c.songHuoRiQiTo = QStringLiteral("2024-02-29");
    return where_statement(c);
}

// The condition and the period are handed over separately, and both come before load(). The
// condition selects the lines, while the period is a pair of dates the window keeps beside it, so
// the two must be given the same range.
void open(DuiZhangDan& w)
{
    w.sql_where = february();
    w.setShiJian(QDate(2024, 2, 1), QDate(2024, 2, 29));
    w.load();
}

// The notes in a program folder of their own, with the shipped template
// when asked, and the statement of February open on them.
struct OpenStatement {
    enum Template { NoTemplate, ShippedTemplate };
    // The order matters: the settings and notes are written before the window is made, and the
    // window is made before open() loads it.
    explicit OpenStatement(Template t = NoTemplate)
    {
        if (t == ShippedTemplate)
            shipTemplate(env);
        addNotes(env.db());
        w.emplace(nullptr, &env.db());
        open(*w);
    }
    // Declared before the window, so it is destroyed after it and the window's database pointer
    // stays valid to the end.
    test::TestEnv env;
    // Optional so that the constructor can fill the database first and create the window
    // afterwards.
    std::optional<DuiZhangDan> w;
};

// Presses the print button with the output sent to a PDF and returns its text, or an empty string
// if nothing was printed. An empty text passes every "does not contain" check, so a test should
// also look for something that must be there. Callers need pdftotext and skip without it.
QString printed(test::TestEnv& env, DuiZhangDan& w)
{
    const QString pdf = env.path(QStringLiteral("对账单.pdf"));
    // Removes the PDF of an earlier call, so that a print that fails cannot be mistaken for the
    // last one.
    QFile::remove(pdf);
    Report::setPrintRedirect(pdf);
    w.command1(statementcmd::Print)->click();
    // The redirect is set on the class and not on one report, so it has to be taken back before
    // anything else prints.
    Report::setPrintRedirect(QString());
    return QFile::exists(pdf) ? test::pdfText(pdf) : QString();
}

} // namespace

// Most tests press the window's real buttons and then look at the result from outside: the PDF's
// text, the workbook read back, or the prompts recorded by TestEnv.
class TstStatementOutput : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() before each test and each data row, so every button press runs under the
    // same operator.
    void init() { mainState().strYongHuID = QStringLiteral("1"); }
    void printsTheCurrentCustomer();
    void withoutCurrentRecordEveryCustomer();
    void oneCustomerIsNamedInEveryView_data();
    void oneCustomerIsNamedInEveryView();
    void figuresAreNeverCut_data();
    void figuresAreNeverCut();
    void printedFiguresAreWhole();
    void missingTemplateIsReported();
    void exportReadBack();
    void exportOfSubtotals();
    void exportRenamedQuantity();
    void exportFailures();
};

// The window shows both customers, but the printout covers only that of the current row. The test
// prints twice from one window, with a different row selected the second time.
void TstStatementOutput::printsTheCurrentCustomer()
{
    if (!test::havePdfToText())
        QSKIP("pdftotext is not installed");
    OpenStatement f(OpenStatement::ShippedTemplate);
    test::TestEnv& env = f.env;
    DuiZhangDan& w = *f.w;

    // Right after opening: the customer of the first row.
    QCOMPARE(w.currentCustomer(), std::optional<QString>(QStringLiteral("甲公司")));
    // The totals looked for are those of 甲公司 alone: quantity 2 + 1 + 10 = 13.00 and amount 3.00 +
    // 0.25 + 1.00 = 4.25. The .25 also has to appear in words, as 贰角伍分.
    QString text = printed(env, w);
    QVERIFY(env.prompt.shown.isEmpty());
    for (const char* s : {"客户名称：", "对账期间：", "佛山顺达五金有限公司", "地址：佛山市南海区", "电话：0757-111 传真：", "甲公司",
                          "2024-02-01", "2024-02-29", "六角螺栓", "平垫片", "弹簧垫圈", "N1", "N2", "1.500", "0.250",
                          "3.00", "1.00", "13.00", "4.25", "贰角伍分", "客户确认"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QLatin1Char('\n') + text));
    QVERIFY(!text.contains(QStringLiteral("乙公司")));
    QVERIFY(!text.contains(QStringLiteral("膨胀管")));
    QVERIFY(!text.contains(QStringLiteral("三月货品")));

    // The row the user picks decides.
    w.grid()->selectRow(2);
    QCOMPARE(w.currentCustomer(), std::optional<QString>(QStringLiteral("乙公司")));
    text = printed(env, w);
    QVERIFY(text.contains(QStringLiteral("乙公司")));
    QVERIFY(text.contains(QStringLiteral("膨胀管")));
    QVERIFY(text.contains(QStringLiteral("8.00")));
    QVERIFY(!text.contains(QStringLiteral("六角螺栓")));
}

// After 分组带小合计 the rows are no longer the query's, and an empty
// statement has none: the printout then covers every customer of the
// statement, each note's subtotal naming its customer.
void TstStatementOutput::withoutCurrentRecordEveryCustomer()
{
    if (!test::havePdfToText())
        QSKIP("pdftotext is not installed");
    OpenStatement f(OpenStatement::ShippedTemplate);
    test::TestEnv& env = f.env;
    DuiZhangDan& w = *f.w;
    // Selects a row of 乙公司 first, to show that the change of view drops this choice and does not
    // carry it into the printout.
    w.grid()->selectRow(2);
    w.command(groupcmd::Subtotals)->click();
    QCOMPARE(w.currentCustomer(), std::nullopt);
    // With no customer chosen the totals cover all of February: quantity 2 + 1 + 4 + 10 = 17.00
    // and amount 12.25.
    const QString text = printed(env, w);
    for (const char* s : {"六角螺栓", "平垫片", "弹簧垫圈", "膨胀管", "甲公司", "乙公司", "全部客户", "17.00", "12.25"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QLatin1Char('\n') + text));
    // Leaving out the customer must not loosen the period as well.
    QVERIFY(!text.contains(QStringLiteral("三月货品")));
    QVERIFY(env.prompt.shown.isEmpty());

    // An empty statement: no customer condition either.
    DuiZhangDan empty(nullptr, &env.db());
    QueryConditions none;
    none.keHuMingCheng = QStringLiteral("无此客户");
    empty.sql_where = where_statement(none);
    empty.load();
    QCOMPARE(empty.currentCustomer(), std::nullopt);
    // The bound values are still those of the window's own condition, so none was added for a
    // customer.
    const BoundSql q = StatementPrint::detailQuery(empty.sql_where, empty.currentCustomer());
    QCOMPARE(q.params, empty.sql_where.params);
}

void TstStatementOutput::oneCustomerIsNamedInEveryView_data()
{
    QTest::addColumn<int>("view");   // -1 the statement view, else the button that shows the view
    QTest::newRow("statement") << -1;
    QTest::newRow("subtotals") << int(groupcmd::Subtotals);
    // The two button groups number their buttons separately, so 100 is added to mark a button of
    // command1(). The tests take it off again before the press.
    QTest::newRow("all fields") << int(statementcmd::ShowAllFields) + 100;
}

// A statement whose lines all belong to one customer names that customer,
// whichever view it is printed from; "（全部客户）" is for several.
void TstStatementOutput::oneCustomerIsNamedInEveryView()
{
    QFETCH(int, view);
    if (!test::havePdfToText())
        QSKIP("pdftotext is not installed");
    // Set up by hand and not through OpenStatement, which opens on all customers of February.
    test::TestEnv env;
    shipTemplate(env);
    addNotes(env.db());
    DuiZhangDan w(nullptr, &env.db());
    QueryConditions c;
    c.songHuoRiQiFrom = QStringLiteral("2024-02-01");
    c.songHuoRiQiTo = QStringLiteral("2024-02-29");
    c.keHuMingCheng = QStringLiteral("甲公司");
    w.sql_where = where_statement(c);
    w.setShiJian(QDate(2024, 2, 1), QDate(2024, 2, 29));
    w.load();
    // From 100 up it is a button of command1(), from 0 up one of command(), and -1 leaves the view
    // the window opened with.
    if (view >= 100)
        w.command1(view - 100)->click();
    else if (view >= 0)
        w.command(view)->click();
    const QString text = printed(env, w);
    QVERIFY(env.prompt.shown.isEmpty());
    QVERIFY2(text.contains(QStringLiteral("甲公司")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("全部客户")), qPrintable(text));
    for (const char* s : {"六角螺栓", "平垫片", "弹簧垫圈"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QLatin1Char('\n') + text));
}

void TstStatementOutput::figuresAreNeverCut_data()
{
    QTest::addColumn<int>("view");
    QTest::newRow("statement") << -1;
    QTest::newRow("subtotals") << int(groupcmd::Subtotals);
    QTest::newRow("all fields") << int(statementcmd::ShowAllFields) + 100;
}

// Every figure fits its column: a subtotal of 1015.833 is shown whole, not
// as "1015....".
void TstStatementOutput::figuresAreNeverCut()
{
    QFETCH(int, view);
    test::TestEnv env;
    Database& db = env.db();
    // The format asks for two decimals, but these are a minimum, so 1000.5 + 15.333 shows as
    // 1015.833 and needs more room than the format suggests.
    test::setSetting(db, QStringLiteral("数量格式"), QStringLiteral("#0.00"));
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 送货日期, 客户名称, 单据状态, 数量, 金额) "
                           "VALUES ('N1', '2024-02-03', '宁波五金店', '未打印', 1015.833, 123456789.12)"));
    for (const double q : {1000.5, 15.333})
        db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品名称, 数量, 单价, 金额, 成本价) "
                               "VALUES ('N1', '钢管', ?, 1234567.891, 61728394.56, 1234567.891)"),
                {q});
    DuiZhangDan w(nullptr, &db);
    // A fixed size keeps the measured widths independent of the window's default size.
    w.resize(1000, 640);
    open(w);
    if (view >= 100)
        w.command1(view - 100)->click();
    else if (view >= 0)
        w.command(view)->click();
    const QAbstractItemModel* m = w.grid()->model();
    const QFontMetrics fm(w.grid()->font());
    bool sawSubtotal = false;
    int checked = 0;
    // Columns are found by caption because their positions differ between the views. The cost
    // price is not among the columns of the plain statement.
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString caption = m->headerData(c, Qt::Horizontal).toString();
        if (!QStringList{"数量", "单价", "金额", "成本价"}.contains(caption))
            continue;
        ++checked;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString shown = m->index(r, c).data().toString();
            sawSubtotal = sawSubtotal || shown == QStringLiteral("1015.833");
            // The 6 pixels on top of the text's width leave room for the cell's margins.
            QVERIFY2(w.grid()->columnWidth(c) >= fm.horizontalAdvance(shown) + 6,
                     qPrintable(QStringLiteral("%1 in %2: %3 px").arg(shown, caption).arg(w.grid()->columnWidth(c))));
        }
    }
    // Guards against passing with nothing measured, should the captions not match.
    QVERIFY(checked >= 3);
    // The sum 1015.833 must turn up in the subtotal view and only there, which proves that the
    // long figure was among those measured.
    QCOMPARE(sawSubtotal, view == int(groupcmd::Subtotals));
}

// The largest figures a note takes, over many notes: every line, subtotal
// and total of the printed statement shows whole in its cell, on the laid
// page and on the rendered one (the PDF's text layer would keep a clipped
// figure whole).
void TstStatementOutput::printedFiguresAreWhole()
{
    test::TestEnv env;
    shipTemplate(env);
    Database& db = env.db();
    for (const char* setting : {"数量格式", "单价格式", "金额格式"})
        test::setSetting(db, QString::fromUtf8(setting), QStringLiteral("#0.00"));
    // The amounts are stored as given and are not the product of the other two. The expected
    // quantity is written as text, because comparing doubles would not show how many digits are
    // printed.
    struct Line {
        double quantity, price, amount;
        const char* quantityShown;
    };
    const Line lines[] = {{99999999.999, 9999.99, 999999989999.99, "99999999.999"},
                          {-999999999999.999, 0.001, -999999999.99, "-999999999999.999"},
                          {1234568.191, 1, 1234568.19, "1234568.191"}};
    // Enough notes to fill more than one page, so the grand totals stand on a later page than the
    // first lines.
    constexpr int notes = 40;
    for (int n = 1; n <= notes; ++n) {
        // Padded to two digits, N01 to N40, so that the numbers sort the same as text and as
        // numbers.
        const QString number = QStringLiteral("N%1").arg(n, 2, 10, QLatin1Char('0'));
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 送货日期, 客户名称, 单据状态, 数量, 金额) "
                               "VALUES (?, '2024-02-03', '宁波五金店', '未打印', 0, 0)"),
                {number});
        for (const Line& l : lines)
            db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品名称, 单位, 数量, 单价, 金额) "
                                   "VALUES (?, '钢管', '根', ?, ?, ?)"),
                    {number, l.quantity, l.price, l.amount});
    }
    QueryConditions c;
    c.songHuoRiQiFrom = QStringLiteral("2024-02-01");
    c.songHuoRiQiTo = QStringLiteral("2024-02-29");
    StatementPrint print(db, where_statement(c), QStringLiteral("宁波五金店"), QDate(2024, 2, 1), QDate(2024, 2, 29));
    // prepare() has to succeed before the report is laid out or exported.
    QVERIFY(print.prepare());
    const report::LaidReport laid = print.report().layout();
    QVERIFY(laid.pageCount() >= 2);

    // The figures are those of the lines, whole.
    QStringList quantities;
    for (const report::LaidPage& p : laid.pages)
        for (const report::PlacedItem* it : p.itemsNamed(QStringLiteral("数量")))
            quantities << it->text;
    // Each of the 40 notes has three lines, so 120 quantities over all pages: no line is lost or
    // repeated at a page break.
    QCOMPARE(quantities.size(), notes * 3);
    // The first three quantities are those of the first note, in the order of the table above.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(quantities[i], QString::fromUtf8(lines[i].quantityShown));
    // A note's quantity shows the decimals its lines hold, no binary noise.
    QCOMPARE(laid.pages.first().item(QStringLiteral("小计数量"))->text, QStringLiteral("-999898765431.809"));
    // The grand total is looked for on the last page. One note's amounts add up to 999999989999.99
    // - 999999999.99 + 1234568.19 = 999001224568.19.
    const report::PlacedItem* total = laid.pages.last().item(QStringLiteral("合计金额"));
    QVERIFY(total);
    // 40 × 999001224568.19, right to the cent.
    QCOMPARE(total->text, QStringLiteral("39960048982727.60"));
    const QStringList figures{QStringLiteral("数量"),     QStringLiteral("单价"),     QStringLiteral("金额"),
                              QStringLiteral("小计数量"), QStringLiteral("小计金额"), QStringLiteral("合计数量"),
                              QStringLiteral("合计金额"), QStringLiteral("大写金额值")};
    // An empty string means that none of the named items was found too wide for its cell.
    QCOMPARE(test::notWhole(laid, figures), QString());

    // On the rendered page every glyph of these figures has its ink inside
    // the cell, none of it cut at the cell's edge.
    if (!test::havePdfToPpm())
        QSKIP("pdftoppm is not installed");
    const QString pdf = env.path(QStringLiteral("对账单.pdf"));
    QVERIFY(print.exportPdf(pdf));
    QVERIFY(env.prompt.shown.isEmpty());
    // Looks at one cell of the rendered page. Pages are counted from 0 here but from 1 by inkOf(),
    // hence the + 1. A failed QVERIFY leaves only this lambda, and the loops below go on.
    const auto inkIsWhole = [&](int page, const report::PlacedItem& it) {
        // Takes the padding off both sides and a little off top and bottom, so that only the space
        // meant for the text is searched.
        const QRectF room = it.rect.adjusted(it.padding, 0.4, -it.padding, -0.4);
        const std::optional<test::Ink> ink = test::inkOf(pdf, page + 1, room);
        QVERIFY(ink);
        const QString what = QStringLiteral("%1 \"%2\": ink %3..%4 of %5 px, %6 glyphs")
                                 .arg(it.name, it.text)
                                 .arg(ink->first)
                                 .arg(ink->last)
                                 .arg(ink->width)
                                 .arg(ink->runs);
        // Ink in the very first or last pixel column means that a glyph touches the edge and may
        // be cut. In a cell 100 pixels wide the ink has to lie within columns 1 to 98.
        QVERIFY2(ink->first > 0 && ink->last < ink->width - 1, qPrintable(what));
        // Each character should give one separate run of ink, so "1234568.19" needs 10. Fewer
        // would mean that glyphs are lost or run together.
        QVERIFY2(ink->runs == it.text.size(), qPrintable(what));
    };
    const report::LaidPage& first = laid.pages.first();
    // The first three items are one note's lines, which covers each of the three sizes of figure.
    // The other notes repeat them.
    for (const char* name : {"数量", "金额"})
        for (const report::PlacedItem* it : first.itemsNamed(QString::fromUtf8(name)).mid(0, 3))
            inkIsWhole(0, *it);
    const int last = laid.pageCount() - 1;
    for (const char* name : {"合计数量", "合计金额"})
        inkIsWhole(last, *laid.pages[last].item(QString::fromUtf8(name)));
}

// Without a template both printing and preview must report the error under the same procedure and
// produce no output.
void TstStatementOutput::missingTemplateIsReported()
{
    OpenStatement f;
    test::TestEnv& env = f.env;
    DuiZhangDan& w = *f.w;
    const QString pdf = env.path(QStringLiteral("对账单.pdf"));
    // Redirected although no output is expected: the absence of the file then proves that nothing
    // was printed.
    Report::setPrintRedirect(pdf);
    w.command1(statementcmd::Print)->click();
    w.command1(statementcmd::Preview)->click();
    Report::setPrintRedirect(QString());
    QVERIFY(!QFile::exists(pdf));
    const QStringList m = env.prompt.texts(QStringLiteral("message"));
    QCOMPARE(m.size(), 2);
    for (const QString& t : m)
        QVERIFY2(t.startsWith(QStringLiteral("出错:DuiZhangDan.frm，过程：DaYin,")), qPrintable(t));

    // A damaged template the same.
    env.prompt.clear();
    // The folder does not exist yet, as this test starts without the shipped template.
    QDir().mkpath(env.path(QStringLiteral("report")));
    test::writeFile(env.path(QStringLiteral("report/对账单.grf")), "{ not a template");
    Report::setPrintRedirect(pdf);
    w.command1(statementcmd::Print)->click();
    Report::setPrintRedirect(QString());
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(env.prompt.texts(QStringLiteral("message")).size(), 1);
}

// Exports through the button, then opens the workbook and checks its cells, their types and the
// total row.
void TstStatementOutput::exportReadBack()
{
    OpenStatement f;
    test::TestEnv& env = f.env;
    DuiZhangDan& w = *f.w;
    const QString file = env.path(QStringLiteral("对账单.xlsx"));
    // The answer to the file dialog has to be set before the press that opens it.
    env.prompt.answerFile(file);
    w.command1(statementcmd::Export)->click();
    // The first prompt is the file dialog with its suggested name, and the message that follows it
    // reports success.
    QCOMPARE(env.prompt.shown.first().text, QStringLiteral("对账单.xlsx"));
    QCOMPARE(env.prompt.texts(QStringLiteral("message")), QStringList{exportDoneText(file)});

    SheetReader sheet;
    QVERIFY(sheet.open(file));
    QCOMPARE(sheet.sheetNames(), QStringList{QStringLiteral("sheet1")});
    const QList<QVariantList> rows = sheet.rows();
    // One row of captions, four lines and the total row.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(0), (QVariantList{"送货日期", "送货单号", "客户名称", "单据状态", "产品名称", "规格", "单位", "数量",
                                       "单价", "金额", "备注"}));
    QCOMPARE(rows.at(1).mid(0, 5), (QVariantList{"2024-02-03", "N1", "甲公司", "未打印", "六角螺栓"}));
    QCOMPARE(rows.at(3).at(4), QVariant(QStringLiteral("膨胀管")));
    // 数量, 单价 and 金额 are number cells.
    for (int r = 1; r <= 4; ++r)
        for (int c : {7, 8, 9})
            QCOMPARE(rows.at(r).at(c).typeId(), QMetaType::Double);
    QCOMPARE(rows.at(2).at(8).toDouble(), 0.25);
    QCOMPARE(rows.at(5).at(0), QVariant(QStringLiteral("合计：")));
    // The totals are cells 7 and 9, quantity 2 + 1 + 4 + 10 and amount 12.25. The price in cell 8
    // is not summed and stays empty.
    QCOMPARE(rows.at(5).at(7), QVariant(17.0));
    QCOMPARE(rows.at(5).at(9), QVariant(12.25));
    QVERIFY(!rows.at(5).at(8).isValid());
}

// The export follows the view on screen, so after the press the subtotal rows go into the sheet as
// well.
void TstStatementOutput::exportOfSubtotals()
{
    OpenStatement f;
    test::TestEnv& env = f.env;
    DuiZhangDan& w = *f.w;
    w.command(groupcmd::Subtotals)->click();
    const QString file = env.path(QStringLiteral("小计.xlsx"));
    env.prompt.answerFile(file);
    w.command1(statementcmd::Export)->click();
    SheetReader sheet;
    QVERIFY(sheet.open(file));
    const QList<QVariantList> rows = sheet.rows();
    // Captions, N1's two lines and subtotal, N3 and subtotal, N2 and subtotal, 合计.
    QCOMPARE(rows.size(), 1 + 3 + 2 + 2 + 1);
    // Row 3 is N1's subtotal, 2 + 1 = 3 pieces and 3.00 + 0.25 = 3.25. Its note number is an empty
    // cell and not an empty text.
    QCOMPARE(rows.at(3).at(7), QVariant(3.0));
    QCOMPARE(rows.at(3).at(9), QVariant(3.25));
    QVERIFY(!rows.at(3).at(1).isValid());
    QCOMPARE(rows.at(5).at(9), QVariant(8.0));
    // The last row counts each line once. Adding the subtotal rows in as well would double it to
    // 24.5.
    QCOMPARE(rows.last().at(9), QVariant(12.25));
}

// A caption DT_表字段 gives 数量 in the all-fields view: no total under it,
// and that column stays text.
void TstStatementOutput::exportRenamedQuantity()
{
    test::TestEnv env;
    addNotes(env.db());
    env.db().exec(QStringLiteral("UPDATE DT_表字段 SET 显示名 = '件数' WHERE 字段名 = '数量'"));
    DuiZhangDan w(nullptr, &env.db());
    open(w);
    w.command1(statementcmd::ShowAllFields)->click();
    // Looks at the table before it is written to a file. The captions are kept apart from the rows
    // here, so rows.first() is already a line.
    const SheetTable t = w.exportSheet();
    const int pieces = int(t.header.indexOf(QStringLiteral("件数")));
    const int amount = int(t.header.indexOf(QStringLiteral("金额")));
    // indexOf() gives -1 for a caption that is not there, which must be ruled out before the cells
    // are read by these positions.
    QVERIFY(pieces >= 0 && amount >= 0);
    QCOMPARE(t.rows.last().at(0), QVariant(QStringLiteral("合计：")));
    QVERIFY(!t.rows.last().at(pieces).isValid());
    QCOMPARE(t.rows.last().at(amount), QVariant(12.25));
    QCOMPARE(t.rows.first().at(pieces).typeId(), QMetaType::QString);
    QCOMPARE(t.rows.first().at(amount).typeId(), QMetaType::Double);
}

// Covers the two ways an export ends without a workbook: the user cancels, or the file cannot be
// written.
void TstStatementOutput::exportFailures()
{
    OpenStatement f;
    test::TestEnv& env = f.env;
    DuiZhangDan& w = *f.w;
    // Cancelled: nothing written, nothing said.
    const QStringList before = env.files();
    // No answer has been set for the file dialog, which counts as cancelling it.
    w.command1(statementcmd::Export)->click();
    QCOMPARE(env.prompt.texts(QStringLiteral("message")), QStringList());
    QCOMPARE(env.files(), before);
    // A write that fails: the error, never the success.
    env.prompt.answerFile(env.path(QStringLiteral("无此目录/对账单.xlsx")));
    // The chosen folder does not exist, so the write fails. Exactly one message may appear, which
    // rules out a success message next to the error.
    w.command1(statementcmd::Export)->click();
    const QStringList m = env.prompt.texts(QStringLiteral("message"));
    QCOMPARE(m.size(), 1);
    QVERIFY2(m.first().startsWith(QStringLiteral("出错:DuiZhangDan.frm，过程：exportEXCEL,")), qPrintable(m.first()));
}

QTEST_MAIN(TstStatementOutput)
#include "tst_statementoutput.moc"
