// The print job of one delivery note.
#include "ReportCells.h"
#include "TestEnv.h"

#include "notes/NotePrintJob.h"
#include "notes/FormatStore.h"
#include "platform/text/CapitalAmount.h"
#include "services/CompanyHeader.h"
#include "services/MainModule.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace orl;
using test::pngBytes;
using test::pdfText;
using report::Report;

namespace {

// The number the jobs print unless a test adds a note of its own; kOther differs in the last digit
// only.
const QString kNumber = QStringLiteral("KD202403-015");
const QString kOther = QStringLiteral("KD202403-016");
const QString kCompany = QStringLiteral("华南五金机电有限公司");
const QString kWithPrices = QStringLiteral("送货单");
const QString kWithoutPrices = QStringLiteral("送货单(不含价格)");

struct Line {
    const char* name;
    double qty;
    double price;
};

// The amounts are 426 + 204 + 98 + 654 = 1382 and the quantities add up to 53. Both sums appear as
// literals in the tests, so a changed line means changing those as well.
const Line kLines[] = {
    {"不锈钢六角螺栓", 12, 35.5},
    {"镀锌平垫圈", 30, 6.8},
    {"尼龙扎带", 8, 12.25},
    {"铜芯电线", 3, 218},
};

double fixtureTotal()
{
    double total = 0;
    for (const Line& l : kLines)
        total += l.qty * l.price;
    return total;
}

// Stores a header and its lines. The header gets no quantity or amount total, so the totals the
// tests expect on paper have to come from the lines. An empty list stores the header alone, which
// largestFiguresPrintWhole uses to add lines with amounts of its own.
void insertNote(Database& db, const QString& number, const QString& state, const QList<Line>& lines)
{
    db.exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 送货日期, 单据状态, 送货方式) "
                           "values (?,?,?,?,?)"),
            {number, QStringLiteral("广州恒通建材贸易有限公司"), QStringLiteral("2024-03-15"), state,
             QStringLiteral("送货上门")});
    for (const Line& l : lines)
        db.exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品名称, 数量, 单价, 金额) values (?,?,?,?,?)"),
                {number, QString::fromUtf8(l.name), l.qty, l.price, l.qty * l.price});
}

// The company row, the fixture note, a second note that must never show up
// in the first one's print, and the shipped formats written to the folder.
void setUp(test::TestEnv& env, const QString& state = QStringLiteral("未打印"))
{
    Database& db = env.db();
    db.exec(QStringLiteral("update DT_公司资料 set 公司全称=?, 地址=?, 电话=?, 传真=? where 序号=1"),
            {kCompany, QStringLiteral("佛山市南海区桂城街道五金城8号"), QStringLiteral("0757-86661234"),
             QStringLiteral("0757-86661235")});
    insertNote(db, kNumber, state, QList<Line>(std::begin(kLines), std::end(kLines)));
    insertNote(db, kOther, QStringLiteral("未打印"), {{"另一张单的产品", 1, 999}});

    // File names are appended straight to this path, so it must end in a slash. It lives in the
    // shared main state and points into this test's own folder, hence it is set anew for each
    // environment.
    mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
    QDir().mkpath(mainState().strTemplatePath);
    FormatStore store(db);
    // The job loads its template from a file named exactly like the format, without an extension.
    // The stored format is therefore copied out under its own name, and tests can then replace or
    // damage that copy without touching the database.
    for (const QString& name : {kWithPrices, kWithoutPrices}) {
        const auto format = store.findByName(name);
        QVERIFY(format);
        QVERIFY(writeWholeFile(mainState().strTemplatePath + name, *store.readFile(format->id)));
    }
}

// Reads the state from the table and not from the job, so a test sees what was really stored.
QString state(Database& db, const QString& number)
{
    return db.scalar(QStringLiteral("select 单据状态 from T_开单_主信息 where 送货单号=?"), {number}).toString();
}

// Changes an existing parameter only; a name not in the table leaves everything as it was. The
// tests call it before they build the job.
void setFormat(Database& db, const QString& name, const QString& value)
{
    db.exec(QStringLiteral("update DT_单据参数 set 参数值=? where 参数名称=?"), {value, name});
}


// Prints through the engine's PDF redirect, which raises printEnd like a
// printer would.
bool printToPdf(NotePrintJob& job, const QString& pdf)
{
    // The redirect is static and outlives the job. It is cleared before the result is returned, so
    // a caller's failing check cannot leave it set for later tests.
    Report::setPrintRedirect(pdf);
    const bool ok = job.print(false);
    Report::setPrintRedirect(QString());
    return ok;
}


} // namespace

// Tests NotePrintJob from the stored note to its three results: the printed text or layout, the
// note's state in the database, and the messages recorded by env.prompt. Each test builds its own
// TestEnv and calls setUp, so no database change carries over to the next. A slot ending in _data
// supplies the rows for the slot of the same name, which runs once per row.
class TstNotePrintJob : public QObject {
    Q_OBJECT
private slots:
    void printsCompanyNumberLinesAndCapitals();
    void printMovesOnlyUnprintedNotes_data();
    void printMovesOnlyUnprintedNotes();
    void previewAndPdfExportKeepTheState();
    void hidePricesLeavesOutPricesAndAmounts_data();
    void hidePricesLeavesOutPricesAndAmounts();
    void withoutCompanyRowPrintsWithFormats();
    void totalsFollowTheColumnFormats_data();
    void totalsFollowTheColumnFormats();
    void largestFiguresPrintWhole_data();
    void largestFiguresPrintWhole();
    void logo_data();
    void logo();
    void logoThatCannotBeWrittenPrintsNothing_data();
    void logoThatCannotBeWrittenPrintsNothing();
    void unloadableTemplatePrintsNothing_data();
    void unloadableTemplatePrintsNothing();
    void noPrinterClaimsNothing();
    void pictureFilesOfATemplateAreBounded_data();
    void pictureFilesOfATemplateAreBounded();

private:
    // Asked by the tests that read the PDF's text, which skip when the tool is missing. The others
    // check the state, the messages or the layout and run without it, so the skip is not placed in
    // a common init.
    bool havePdfToText() const { return test::havePdfToText(); }
};

void TstNotePrintJob::printsCompanyNumberLinesAndCapitals()
{
    if (!havePdfToText())
        QSKIP("pdftotext is not installed");
    test::TestEnv env;
    setUp(env);
    // Blanks around the number, as a number box may hold them.
    NotePrintJob job(env.db(), QStringLiteral(" ") + kNumber + QStringLiteral(" "), kWithPrices, false);
    const QString pdf = env.path(QStringLiteral("note.pdf"));
    QVERIFY(printToPdf(job, pdf));

    const QString text = pdfText(pdf);
    // 1382.00 is the fixture total in figures, next to the same total in words. 35.50 shows that
    // the price 35.5 is filled up to two decimals.
    QStringList expected{kCompany, kNumber, capitalAmount(fixtureTotal()), QStringLiteral("1382.00"),
                         QStringLiteral("地址：佛山市南海区桂城街道五金城8号"),
                         QStringLiteral("电话：0757-86661234 传真：0757-86661235"), QStringLiteral("35.50"),
                         QStringLiteral("送货上门")};
    for (const Line& l : kLines)
        expected << QString::fromUtf8(l.name);
    for (const QString& s : expected)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    // The second note has the same customer and date, so only its product name can show that the
    // query let in lines of another number.
    QVERIFY2(!text.contains(QStringLiteral("另一张单的产品")), qPrintable(text));
    QCOMPARE(job.report().title(), QStringLiteral("送货单"));
    QVERIFY(env.prompt.shown.isEmpty());
}

// Only the first row expects a change. The other four states must survive a print as they are, so
// printing a signed, paid or void note again does not set it back to 已打印.
void TstNotePrintJob::printMovesOnlyUnprintedNotes_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("未打印") << QStringLiteral("未打印") << QStringLiteral("已打印");
    QTest::newRow("已打印") << QStringLiteral("已打印") << QStringLiteral("已打印");
    QTest::newRow("已签回") << QStringLiteral("已签回") << QStringLiteral("已签回");
    QTest::newRow("已收款") << QStringLiteral("已收款") << QStringLiteral("已收款");
    QTest::newRow("已作废") << QStringLiteral("已作废") << QStringLiteral("已作废");
}

void TstNotePrintJob::printMovesOnlyUnprintedNotes()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    test::TestEnv env;
    setUp(env, before);
    NotePrintJob job(env.db(), kNumber, kWithPrices, false);
    QSignalSpy changed(&job, &NotePrintJob::stateChanged);
    QVERIFY(printToPdf(job, env.path(QStringLiteral("note.pdf"))));

    QCOMPARE(state(env.db(), kNumber), after);
    // The signal reports a real change only: one emission for 未打印, none where the state stays the
    // same.
    QCOMPARE(changed.count(), before == after ? 0 : 1);
    // QList::first needs a list that is not empty, hence the guard. The parentheses around the
    // expected list keep its comma from splitting the macro's arguments.
    if (!changed.isEmpty())
        QCOMPARE(changed.first(), (QVariantList{kNumber, after}));
    // The other unprinted note is not the job's.
    QCOMPARE(state(env.db(), kOther), QStringLiteral("未打印"));
    QVERIFY(env.prompt.shown.isEmpty());
}

// Only a print may claim the note as printed. The export here goes through the same template and
// data, yet 未打印 has to remain.
void TstNotePrintJob::previewAndPdfExportKeepTheState()
{
    test::TestEnv env;
    setUp(env);
    NotePrintJob job(env.db(), kNumber, kWithPrices, false);
    QVERIFY(job.exportPdf(env.path(QStringLiteral("note.pdf"))));
    // The report still holds its content after the export, so it can be laid out again without
    // another prepare.
    QVERIFY(!job.report().layout().pages.isEmpty());
    QCOMPARE(state(env.db(), kNumber), QStringLiteral("未打印"));
}

// The price flag is tested against both templates, so hiding must also work where the template
// itself has price columns.
void TstNotePrintJob::hidePricesLeavesOutPricesAndAmounts_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("format with prices") << kWithPrices;
    QTest::newRow("format without prices") << kWithoutPrices;
}

void TstNotePrintJob::hidePricesLeavesOutPricesAndAmounts()
{
    if (!havePdfToText())
        QSKIP("pdftotext is not installed");
    QFETCH(QString, format);
    test::TestEnv env;
    setUp(env);
    // Goes through hidesPrices with the stored value -1 instead of passing true, so the reading of
    // the flag is tested along with its effect.
    NotePrintJob job(env.db(), kNumber, format, NotePrintJob::hidesPrices(QStringLiteral("-1")));
    const QString pdf = env.path(QStringLiteral("noprices.pdf"));
    QVERIFY(job.exportPdf(pdf));

    const QString text = pdfText(pdf);
    for (const Line& l : kLines)
        QVERIFY2(text.contains(QString::fromUtf8(l.name)), qPrintable(text));
    QVERIFY2(text.contains(kCompany), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("53")), qPrintable(text)); // quantity total, format #0
    // Covers the headings, two unit prices, the total in figures and the total in words. The words
    // for zero are looked for as well, since blanked amounts could otherwise add up to a printed
    // zero. 送货上门 belongs to the list too: the print with prices shows it, this one must not.
    for (const QString& s : {QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("35.50"),
                             QStringLiteral("218.00"), QStringLiteral("1382"),
                             QStringLiteral("送货上门"), capitalAmount(fixtureTotal()), capitalAmount(0)})
        QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" printed in:\n") + text));
    // Nor an amount total of zero.
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("(^|\\s)0\\.00(\\s|$)"))), qPrintable(text));
}

// The company data is optional: without the row the note prints in full, its state moves on and no
// message appears. The column formats come from another table and must still apply.
void TstNotePrintJob::withoutCompanyRowPrintsWithFormats()
{
    if (!havePdfToText())
        QSKIP("pdftotext is not installed");
    test::TestEnv env;
    setUp(env);
    env.db().exec(QStringLiteral("delete from DT_公司资料"));
    // Three decimals turn the price 218 into 218.000, and one decimal turns the quantity 12 into
    // 12.0. Neither text would appear under the shipped formats, so finding them proves that the
    // changed ones were read.
    setFormat(env.db(), QStringLiteral("单价格式"), QStringLiteral("#0.000"));
    setFormat(env.db(), QStringLiteral("数量格式"), QStringLiteral("#0.0"));
    NotePrintJob job(env.db(), kNumber, kWithPrices, false);
    const QString pdf = env.path(QStringLiteral("nocompany.pdf"));
    QVERIFY(printToPdf(job, pdf));

    const QString text = pdfText(pdf);
    for (const QString& s : {kNumber, QStringLiteral("铜芯电线"), QStringLiteral("218.000"), QStringLiteral("12.0"),
                             capitalAmount(fixtureTotal())})
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    QVERIFY(!text.contains(kCompany));
    QVERIFY(!text.contains(QStringLiteral("佛山市南海区")));
    QCOMPARE(state(env.db(), kNumber), QStringLiteral("已打印"));
    QVERIFY(env.prompt.shown.isEmpty());
}

// Each row gives the two formats and then the texts expected for both line quantities, the
// quantity total of 25.5 + 54 = 79.5 and the amount total.
void TstNotePrintJob::totalsFollowTheColumnFormats_data()
{
    QTest::addColumn<QString>("quantityFormat");
    QTest::addColumn<QString>("amountFormat");
    QTest::addColumn<QStringList>("lineQuantities");
    QTest::addColumn<QString>("quantityTotal");
    QTest::addColumn<QString>("amountTotal");
    // 25.5 × 10.1 + 54 × 2 = 257.55 + 108. The quantity format's decimals
    // are a minimum: 25.5 is never printed 26.
    QTest::newRow("shipped #0") << QStringLiteral("#0") << QStringLiteral("#0.00")
                                << QStringList{QStringLiteral("25.5"), QStringLiteral("54")} << QStringLiteral("79.5")
                                << QStringLiteral("365.55");
    // Amounts, unlike quantities, are rounded to the decimals of their format: 365.55 becomes
    // 365.6 here and 366 in the row with #0.
    QTest::newRow("#0.0") << QStringLiteral("#0.0") << QStringLiteral("#0.0")
                          << QStringList{QStringLiteral("25.5"), QStringLiteral("54.0")} << QStringLiteral("79.5")
                          << QStringLiteral("365.6");
    QTest::newRow("#0.000, amounts #0") << QStringLiteral("#0.000") << QStringLiteral("#0")
                                        << QStringList{QStringLiteral("25.500"), QStringLiteral("54.000")}
                                        << QStringLiteral("79.500") << QStringLiteral("366");
}

void TstNotePrintJob::totalsFollowTheColumnFormats()
{
    if (!havePdfToText())
        QSKIP("pdftotext is not installed");
    QFETCH(QString, quantityFormat);
    QFETCH(QString, amountFormat);
    QFETCH(QStringList, lineQuantities);
    QFETCH(QString, quantityTotal);
    QFETCH(QString, amountTotal);
    test::TestEnv env;
    setUp(env);
    // A note of its own, because the fixture's whole quantities could not show whether decimals
    // are kept.
    const QString number = QStringLiteral("KD202403-020");
    insertNote(env.db(), number, QStringLiteral("未打印"), {{"镀锌钢管", 25.5, 10.1}, {"等边角钢", 54, 2}});
    setFormat(env.db(), QStringLiteral("数量格式"), quantityFormat);
    setFormat(env.db(), QStringLiteral("金额格式"), amountFormat);
    NotePrintJob job(env.db(), number, kWithPrices, false);
    const QString pdf = env.path(QStringLiteral("totals.pdf"));
    QVERIFY(printToPdf(job, pdf));

    const QString text = pdfText(pdf);
    // Line: 序号 产品名称 单位 数量 单价 金额; totals: 合计 数量 金额.
    QStringList quantities;
    // Matches a row of five fields: a serial number, the name, the captured quantity, the price
    // and the amount. insertNote stores no unit, so that column leaves no text. A product name
    // with a blank in it would add a field and stop the match.
    const QRegularExpression line(QStringLiteral("^\\s*\\d+\\s+\\S+\\s+(\\S+)\\s+\\S+\\s+\\S+\\s*$"));
    // The label is printed with space between its two characters, so the pattern asks for at least
    // one blank there.
    const QRegularExpression totals(QStringLiteral("^\\s*合\\s+计\\s+(\\S+)\\s+(\\S+)\\s*$"));
    QString qtyTotal, amtTotal;
    // The text is taken line by line because ^ and $ match only at the ends of the whole subject
    // unless multiline matching is switched on.
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        if (const auto m = line.match(l); m.hasMatch())
            quantities << m.captured(1);
        if (const auto m = totals.match(l); m.hasMatch()) {
            qtyTotal = m.captured(1);
            amtTotal = m.captured(2);
        }
    }
    // The whole list is compared, so a missing line, an extra one or a changed order fails as
    // well. QVERIFY2 is used to show the full PDF text in that case.
    QVERIFY2(quantities == lineQuantities, qPrintable(text));
    QCOMPARE(qtyTotal, quantityTotal);
    QCOMPARE(amtTotal, amountTotal);
}

// Here each format is paired with the flag that suits it, not crossed with both settings.
void TstNotePrintJob::largestFiguresPrintWhole_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("hidePrices");
    QTest::newRow(qPrintable(kWithPrices)) << kWithPrices << false;
    QTest::newRow(qPrintable(kWithoutPrices)) << kWithoutPrices << true;
}

// The largest figures the note takes print whole in both shipped formats:
// each line's quantity, price and amount and the note's totals fit their
// cells as drawn.
void TstNotePrintJob::largestFiguresPrintWhole()
{
    QFETCH(QString, format);
    QFETCH(bool, hidePrices);
    test::TestEnv env;
    setUp(env);
    const QString number = QStringLiteral("KD202403-030");
    // The header alone; the lines follow below with amounts that are not quantity times price,
    // which insertNote would compute.
    insertNote(env.db(), number, QStringLiteral("未打印"), {});
    // The shown text belongs to the quantity. It is kept as a string so that the comparison does
    // not pass through the same number formatting as the print.
    struct Figures {
        double quantity, price, amount;
        const char* shown;
    };
    // Long values of either sign, each with three decimals in the quantity. Together they stretch
    // the quantity, price and amount columns, and the minus sign takes one more character in the
    // cell.
    const Figures lines[] = {{99999999.999, 9999.99, 999999989999.99, "99999999.999"},
                             {-999999999999.999, 1, -999999999999.99, "-999999999999.999"},
                             {1234568.191, 99999999.99, 999999989999.99, "1234568.191"},
                             {99999999.999, 0.001, 99999.99, "99999999.999"}};
    for (const Figures& l : lines)
        env.db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品名称, 数量, 单价, 金额) values (?,?,?,?,?)"),
                      {number, QStringLiteral("镀锌钢管"), l.quantity, l.price, l.amount});
    NotePrintJob job(env.db(), number, format, hidePrices);
    QVERIFY(job.prepare());
    // The layout gives the text of each placed item directly, so this test needs neither a PDF nor
    // pdftotext.
    const report::LaidReport laid = job.report().layout();
    QStringList quantities;
    for (const report::LaidPage& p : laid.pages)
        for (const report::PlacedItem* it : p.itemsNamed(QStringLiteral("数量")))
            quantities << it->text;
    // Checked before the loop, which indexes both lists up to 3 and expects the items in the order
    // the lines were stored.
    QCOMPARE(quantities.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(quantities[i], QString::fromUtf8(lines[i].shown));
    // The sum is 2 × 99999999.999 + 1234568.191 − 999999999999.999 = −999798765431.810. It prints
    // without the closing zero, as the shipped quantity format asks for no decimals and shows only
    // those needed.
    const report::PlacedItem* total = laid.pages.last().item(QStringLiteral("数量合计"));
    QVERIFY(total);
    QCOMPARE(total->text, QStringLiteral("-999798765431.81"));
    // Adds −10000.00 from the first two lines, 999999989999.99 and 99999.99, which gives
    // 1000000079999.98. The item is looked up only with prices shown, because the result is
    // dereferenced without a check.
    if (!hidePrices)
        QCOMPARE(laid.pages.last().item(QStringLiteral("小写金额值"))->text, QStringLiteral("1000000079999.98"));
    // The right text in an item does not prove that it fits. notWhole looks at the cells named
    // here, and an empty result means that none of them cuts its text.
    QCOMPARE(test::notWhole(laid, {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"),
                                   QStringLiteral("数量合计"), QStringLiteral("小写金额值"), QStringLiteral("大写金额值")}),
             QString());
}

void TstNotePrintJob::logo_data()
{
    QTest::addColumn<bool>("withLogo");
    QTest::newRow("logo stored") << true;
    QTest::newRow("logo Null, old pictemp left over") << false;
}

void TstNotePrintJob::logo()
{
    QFETCH(bool, withLogo);
    test::TestEnv env;
    setUp(env);
    const QByteArray png = pngBytes();
    // The two rows set the database against the file on disk. With a stored logo the file must be
    // replaced by it; without one, a picture left in the file must not be taken for the company's
    // logo.
    if (withLogo) {
        env.db().exec(QStringLiteral("update DT_公司资料 set 公司标志=? where 序号=1"), {png});
        // A longer earlier file must not leave bytes behind.
        QVERIFY(writeWholeFile(companyLogoFile(), png + QByteArray(5000, 'x')));
    } else {
        QVERIFY(writeWholeFile(companyLogoFile(), png));
    }
    NotePrintJob job(env.db(), kNumber, kWithPrices, false);
    QVERIFY(job.prepare());
    // Comparing the complete content catches a file that was overwritten but not shortened: 5000
    // bytes would then follow the picture.
    if (withLogo) {
        QFile f(companyLogoFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), png);
    }
    const report::LaidReport laid = job.report().layout();
    QVERIFY(!laid.pages.isEmpty());
    const report::PlacedItem* logo = laid.pages.first().item(QStringLiteral("LOGOIMAGE"));
    QVERIFY(logo);
    // The logo item is in the layout either way; only its image tells whether a logo was taken.
    QCOMPARE(!logo->image.isNull(), withLogo);
}

// The reasons are beginnings of the message. The first one stops at the opening quotation mark
// because the file's path, which is not fixed, comes next.
void TstNotePrintJob::logoThatCannotBeWrittenPrintsNothing_data()
{
    QTest::addColumn<bool>("unreadable"); // the company row cannot be read; else the file cannot be written
    QTest::addColumn<QString>("reason");
    QTest::newRow("logo file cannot be written") << false << QStringLiteral("公司标志无法写入临时文件“");
    QTest::newRow("company row cannot be read") << true << QStringLiteral("公司标志读取失败：");
}

// The logo of an earlier job (another company's, after a restore) never
// prints in place of this one: a logo that cannot be written stops the
// print, says why, and leaves no earlier logo behind.
void TstNotePrintJob::logoThatCannotBeWrittenPrintsNothing()
{
    QFETCH(bool, unreadable);
    QFETCH(QString, reason);
    test::TestEnv env;
    setUp(env);
    // The stored logo is blue and the leftover one below is red, so the two are different files in
    // content.
    env.db().exec(QStringLiteral("update DT_公司资料 set 公司标志=? where 序号=1"), {pngBytes(Qt::blue)});
    const QString file = companyLogoFile();
    if (unreadable) {
        QVERIFY(writeWholeFile(file, pngBytes(Qt::red)));   // the earlier company's
        // With the table renamed, reading the company row is an SQL error and not merely an empty
        // result, which withoutCompanyRowPrintsWithFormats expects to print normally.
        env.db().exec(QStringLiteral("alter table DT_公司资料 rename to DT_公司资料_旧"));
    } else {
        QFile::remove(file);
        // A directory at the file's path cannot be opened for writing. Any ordinary file there is
        // removed first, since mkpath could not create the directory over it.
        QVERIFY(QDir().mkpath(file));   // in the way of the file
    }
    const QString pdf = env.path(QStringLiteral("out.pdf"));
    NotePrintJob job(env.db(), kNumber, kWithPrices, false);
    // The source name turns up in the error text as SongHuoDanList.frm, which the check on the
    // message relies on.
    job.setSource(QStringLiteral("SongHuoDanList"));
    QVERIFY(!printToPdf(job, pdf));
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(state(env.db(), kNumber), QStringLiteral("未打印"));
    QCOMPARE(env.prompt.shown.size(), 1);
    const QString text = env.prompt.shown.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("出错:SongHuoDanList.frm，过程：DaYin,") + reason), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("，没有打印。")), qPrintable(text));
    // After a failed read the old picture must be gone from the disk. In the other case the
    // blocking directory is taken away again, so the path is free for the next logo.
    if (unreadable)
        QVERIFY(!QFile::exists(file));
    else
        QVERIFY(QDir(file).removeRecursively());
}

// Four ways for a template to fail: no file, a file that is not a template, a name that points out
// of the folder, and no name at all.
void TstNotePrintJob::unloadableTemplatePrintsNothing_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::newRow("no working file") << QStringLiteral("没有这个格式") << QByteArray();
    QTest::newRow("not a template") << QStringLiteral("坏格式") << QByteArray("GRPP binary \x01\x02");
    QTest::newRow("name leaves the folder") << QStringLiteral("../送货单") << QByteArray();
    QTest::newRow("empty name") << QString() << QByteArray();
}

void TstNotePrintJob::unloadableTemplatePrintsNothing()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, content);
    test::TestEnv env;
    setUp(env);
    // A null array means that no file is written, whereas an array that is only empty would create
    // an empty one.
    if (!content.isNull())
        QVERIFY(writeWholeFile(mainState().strTemplatePath + format, content));
    // A copy of the shipped format beside the folder, so the ".." name would
    // find a loadable file if it were followed.
    QVERIFY(QFile::copy(mainState().strTemplatePath + kWithPrices, env.path(kWithPrices)));

    NotePrintJob job(env.db(), kNumber, format, false);
    job.setSource(QStringLiteral("SongHuoDanList"));
    QSignalSpy changed(&job, &NotePrintJob::stateChanged);
    const QString pdf = env.path(QStringLiteral("never.pdf"));
    // Print, export and preview each try to load the template and must all report failure. They
    // share one job on purpose, since the single message is counted per job.
    QVERIFY(!printToPdf(job, pdf));
    QVERIFY(!job.exportPdf(pdf));
    QVERIFY(!job.preview());

    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(state(env.db(), kNumber), QStringLiteral("未打印"));
    QCOMPARE(changed.count(), 0);
    // Said once, in the system's error form, not once per attempt.
    QCOMPARE(env.prompt.shown.size(), 1);
    QVERIFY2(env.prompt.shown.first().text.startsWith(QStringLiteral("出错:SongHuoDanList.frm，过程：DaYin,")),
             qPrintable(env.prompt.shown.first().text));
    QCOMPARE(env.prompt.shown.first().icon, Prompt::Critical);
}

void TstNotePrintJob::noPrinterClaimsNothing()
{
    // Needs a machine without printers, the reverse of the usual condition: with one installed,
    // print(false) would send a real page to it.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed here");
    test::TestEnv env;
    setUp(env);
    NotePrintJob job(env.db(), kNumber, kWithPrices, false);
    QSignalSpy changed(&job, &NotePrintJob::stateChanged);
    // No redirect is set here, so the job meets the missing printer itself and has to explain why
    // nothing came out.
    QVERIFY(!job.print(false));
    QCOMPARE(env.prompt.shown.size(), 1);
    QVERIFY(env.prompt.shown.first().text.contains(QStringLiteral("没有安装打印机")));

    // With the dialog the operator may still print to a file; cancelling it
    // prints nothing and claims nothing.
    env.prompt.clear();
    // Must be arranged before print(true), which opens a dialog and would otherwise wait for an
    // operator. The prompt was cleared just above, so the next check sees only messages of this
    // second attempt.
    test::rejectNextModal();
    QVERIFY(!job.print(true));
    QVERIFY(env.prompt.shown.isEmpty());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(state(env.db(), kNumber), QStringLiteral("未打印"));
}

// An empty last column means that no message is expected. The missing file is such a case: its
// picture stays out silently, while a device or an oversized file is reported.
void TstNotePrintJob::pictureFilesOfATemplateAreBounded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("says");
    QTest::newRow("a small picture prints") << "png" << true << "";
    QTest::newRow("a device is no regular file") << "/dev/zero" << false << "不是普通文件";
    QTest::newRow("a 100 MB file is too large") << "sparse" << false << "大于 8 MB";
    QTest::newRow("a link to a device") << "link" << false << "不是普通文件";
    QTest::newRow("a missing file prints empty, as before") << "missing" << false << "";
}

// A template names a picture file: read only when it is a regular file of at
// most 8 MB, otherwise left out with one message for the job, however many
// pages show it; the note still prints.
void TstNotePrintJob::pictureFilesOfATemplateAreBounded()
{
    QFETCH(QString, kind);
    QFETCH(bool, shown);
    QFETCH(QString, says);
    test::TestEnv env;
    setUp(env);
    // The device row uses its kind as the path itself; the other kinds replace it with a path
    // inside the test's folder.
    QString file = kind;
    if (kind == QLatin1String("png")) {
        file = env.path(QStringLiteral("stamp.png"));
        QVERIFY(writeWholeFile(file, pngBytes()));
    } else if (kind == QLatin1String("sparse")) {
        file = env.path(QStringLiteral("huge.png"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sets the length to 100 MB without writing that much data, which is enough to pass the 8
        // MB limit.
        QVERIFY(f.resize(100LL * 1024 * 1024));
    } else if (kind == QLatin1String("link")) {
        file = env.path(QStringLiteral("zero.png"));
        // The link itself lies in the test's folder under a picture's name, so the check has to
        // judge what it points to.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    } else if (kind == QLatin1String("missing")) {
        file = env.path(QStringLiteral("nothing.png"));
    }
    const QString tplPath = mainState().strTemplatePath + kWithPrices;
    QFile tpl(tplPath);
    QVERIFY(tpl.open(QIODevice::ReadOnly));
    // readAll is an argument, so the template has been read completely before writeWholeFile
    // replaces the same file.
    QVERIFY(writeWholeFile(tplPath, test::withPictureFile(tpl.readAll(), file)));
    tpl.close();
    // Enough lines for several pages, each with the picture in its header.
    QList<Line> lines;
    // Sixty lines are meant to overflow one page; the page count is checked further down, so a
    // roomier template cannot quietly turn this into a test of a single page.
    for (int i = 0; i < 60; ++i)
        lines.append({"镀锌钢管", 1, 2});
    const QString number = QStringLiteral("KD202403-030");
    insertNote(env.db(), number, QStringLiteral("未打印"), lines);

    NotePrintJob job(env.db(), number, kWithPrices, false);
    const QString pdf = env.path(QStringLiteral("picture.pdf"));
    QVERIFY(printToPdf(job, pdf));
    QVERIFY(QFileInfo(pdf).size() > 0);
    // A picture left out does not count as a failed print: the note still moves to 已打印.
    QCOMPARE(state(env.db(), number), QStringLiteral("已打印"));
    if (says.isEmpty()) {
        QCOMPARE(env.prompt.texts(), QStringList());
    } else {
        // One message although the picture stands on several pages. It must give the reason and
        // the path as the template names it, which for the link is the link and not its target.
        QCOMPARE(env.prompt.shown.size(), 1);
        QVERIFY2(env.prompt.shown[0].text.contains(says) && env.prompt.shown[0].text.contains(file),
                 qPrintable(env.prompt.shown[0].text));
    }
    const report::LaidReport laid = job.report().layout();
    QVERIFY(laid.pageCount() > 1);
    // Every page is looked at, so a picture that loads for the first page only would fail. The
    // STAMP item is present even when its image was left out.
    for (const report::LaidPage& page : laid.pages) {
        const report::PlacedItem* stamp = page.item(QStringLiteral("STAMP"));
        QVERIFY(stamp);
        QCOMPARE(!stamp->image.isNull(), shown);
    }
}

// Supplies main with the application object and runs the slots. The moc file is included after the
// class because Q_OBJECT stands in a .cpp file here and the generated code needs the full
// declaration.
QTEST_MAIN(TstNotePrintJob)
#include "tst_noteprintjob.moc"
