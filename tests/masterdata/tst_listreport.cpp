/*
 * Follows the printed customer and product lists from the search text to the finished page. The
 * templates are copied to the report folder of the TestEnv, rows are put in its database, and a
 * ListReport joins the two, started by a window's button or menu or built directly. The result is
 * read back as PDF text or as laid-out items. The print redirect is set on the Report class and
 * not on one report, so a test that sets it clears it again after printing.
 */
#include "TestEnv.h"
#include "masterdata/ChanPin.h"
#include "masterdata/KeHu.h"
#include "masterdata/ListReport.h"
#include "platform/report/Report.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace orl;
using test::pdfText;
using report::Report;

namespace {

// The shipped templates in the program folder's report/.
void shipTemplates(test::TestEnv& env)
{
    // QFile::copy does not create folders, so report/ has to exist before the templates are copied
    // into it.
    QDir().mkpath(env.path(QStringLiteral("report")));
    for (const char* name : {"客户档案.grf", "产品档案.grf"})
        QFile::copy(QStringLiteral(ORL_SOURCE_DIR "/resources/report/") + QString::fromUtf8(name),
                    env.path(QStringLiteral("report/")) + QString::fromUtf8(name));
}

// Changes the row with 序号 1 and adds none, so that row must already be there. Once
// headerWithAndWithoutCompany has deleted it, another call would change nothing.
void company(Database& db, bool withLogo)
{
    QByteArray png;
    if (withLogo) {
        // A new QImage has undefined pixels until it is filled. The picture is encoded as PNG in
        // memory, and the buffer must be open for writing before save can use it.
        QImage logo(40, 30, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        logo.save(&b, "PNG");
    }
    // Without a logo a typed null is bound, so 公司标志 becomes NULL and not an empty picture.
    db.exec(QStringLiteral("UPDATE DT_公司资料 SET 公司全称 = ?, 地址 = ?, 电话 = ?, 传真 = ?, 公司标志 = ? "
                           "WHERE 序号 = 1"),
            {QStringLiteral("佛山顺达五金有限公司"), QStringLiteral("佛山市南海区"), QStringLiteral("0757-111"),
             QStringLiteral("0757-222"), withLogo ? QVariant(png) : QVariant(QMetaType(QMetaType::QByteArray))});
}

void customers(Database& db)
{
    // Two names begin with 王 but only one has the quote after it, so the search must use the quote
    // to tell them apart. The codes share the prefix KHBM, which lets one check show that no code
    // was printed.
    const char* rows[][3] = {{"王'记五金", "KHBM-701", "wjwj"}, {"王府建材", "KHBM-702", "wfjc"},
                             {"李四百货", "KHBM-703", "lsbh"}};
    for (const auto& r : rows)
        db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 客户编码, 拼音码, 联系人, 联系电话) "
                               "VALUES (?, ?, ?, '老王', '13800000000')"),
                {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
}

} // namespace

// The tests that read PDF text are skipped where pdftotext is not installed; the other two need no
// such program and run in any case.
class TstListReport : public QObject {
    Q_OBJECT
private slots:
    void customerReportFollowsTheSearch();
    void productPriceFormat_data();
    void productPriceFormat();
    void headerWithAndWithoutCompany();
    void missingOrDamagedTemplateIsReported();
};

void TstListReport::customerReportFollowsTheSearch()
{
    if (!test::havePdfToText())
        QSKIP("pdftotext is not installed");
    test::TestEnv env;
    shipTemplates(env);
    company(env.db(), true);
    customers(env.db());
    KeHu w;
    // Trimmed, the text is 王', which 王'记五金 contains and 王府建材 does not. The blanks and the quote
    // thus have to pass from the window to the report unharmed.
    w.searchBox()->setText(QStringLiteral(" 王' "));
    const QString pdf = env.path(QStringLiteral("客户.pdf"));
    // Sends the print job to this file in place of a printer. It must be set before the click and
    // cleared after it, or later print jobs in the same process would go to the file too.
    Report::setPrintRedirect(pdf);
    w.command1(masterlistcmd::Print)->click();
    Report::setPrintRedirect(QString());
    QVERIFY(env.prompt.shown.isEmpty());
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("王'记五金")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("王府建材")));
    QVERIFY(!text.contains(QStringLiteral("李四百货")));
    QVERIFY(!text.contains(QStringLiteral("KHBM")));
    QVERIFY(!text.contains(QStringLiteral("客户编码")));
    // The three rows fit on one page, so the footer must give both the page and the page count as
    // 1.
    for (const char* s : {"客户档案", "佛山顺达五金有限公司", "地址：佛山市南海区", "电话：0757-111 传真：0757-222",
                          "老王", "第 1 页，共 1 页"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);

    // The empty search prints every customer, the code still left out.
    ListReport all(env.db(), ListReport::Customers, QString());
    // Writes over the PDF of the first part, whose text has already been read and checked.
    QVERIFY(all.exportPdf(pdf));
    const QString everyone = pdfText(pdf);
    for (const char* s : {"王'记五金", "王府建材", "李四百货"})
        QVERIFY2(everyone.contains(QString::fromUtf8(s)), s);
    QVERIFY(!everyone.contains(QStringLiteral("KHBM")));
}

void TstListReport::productPriceFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("price");
    // The format's decimals are a minimum: a price shows every decimal it holds.
    QTest::newRow("#0.000") << "#0.000" << "12.3456";
    // An empty format stands for a setting that is not written at all; productPriceFormat then
    // leaves the settings as TestEnv made them.
    QTest::newRow("not set") << "" << "12.3456";
    // Five decimals are asked for and 12.3456 holds four, so one zero is added. With #0.000 above,
    // the three decimals asked for do not cut the fourth off.
    QTest::newRow("#0.00000") << "#0.00000" << "12.34560";
}

void TstListReport::productPriceFormat()
{
    if (!test::havePdfToText())
        QSKIP("pdftotext is not installed");
    QFETCH(QString, format);
    QFETCH(QString, price);
    test::TestEnv env;
    shipTemplates(env);
    if (!format.isEmpty())
        test::setSetting(env.db(), QStringLiteral("单价格式"), format);
    // The cost 8.1 must print as 8.10 whatever format the row sets, which shows that the setting
    // touches only 单价. The second product is there to be left out by the search.
    env.db().exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称, 拼音码, 规格, 单价, 成本价, 产品类别, 状态) "
                                 "VALUES ('LS-6', '六角螺栓', 'ljls', 'M6', 12.3456, 8.1, '紧固件', '有效'), "
                                 "('DP-1', '平垫片', 'pdp', 'M8', 1, 0.5, '紧固件', '有效')"));
    ChanPin w(env.db());
    w.text1()->setText(QStringLiteral("螺栓"));
    // The job takes the text straight from the window's search box, so the report is filtered by
    // what the box holds.
    ListReport job(env.db(), ListReport::Products, w.text1()->text());
    const QString pdf = env.path(QStringLiteral("产品.pdf"));
    QVERIFY(job.exportPdf(pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(price), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("8.10"))); // 成本价 keeps the template's format
    QVERIFY(text.contains(QStringLiteral("产品档案")));
    QVERIFY(!text.contains(QStringLiteral("平垫片")));
    QCOMPARE(job.report().title(), QStringLiteral("产品档案"));
}

// Prepares and lays out the customer list twice, first with a company and its logo and then with
// no company row, and looks at the laid-out items, so no PDF is written.
void TstListReport::headerWithAndWithoutCompany()
{
    test::TestEnv env;
    shipTemplates(env);
    customers(env.db());
    company(env.db(), true);
    {
        ListReport job(env.db(), ListReport::Customers, QString());
        // prepare fills the report; the layout and the parameters are read after it.
        QVERIFY(job.prepare());
        const report::LaidReport laid = job.report().layout();
        QCOMPARE(laid.title, QStringLiteral("客户档案"));
        const report::PlacedItem* logo = laid.pages.value(0).item(QStringLiteral("标志"));
        QVERIFY(logo);
        QVERIFY(!logo->image.isNull());
        QCOMPARE(job.report().parameter(QStringLiteral("公司名称")), QStringLiteral("佛山顺达五金有限公司"));
    }
    company(env.db(), false);
    // With the row gone there is no company to read. The report must still be prepared, with an
    // empty name, an empty picture and all its customers.
    env.db().exec(QStringLiteral("DELETE FROM DT_公司资料"));
    ListReport job(env.db(), ListReport::Customers, QString());
    QVERIFY(job.prepare());
    const report::LaidReport laid = job.report().layout();
    QCOMPARE(job.report().parameter(QStringLiteral("公司名称")), QString());
    QVERIFY(laid.pages.value(0).item(QStringLiteral("标志"))->image.isNull());
    QVERIFY(laid.pages.value(0).texts().contains(QStringLiteral("李四百货")));
}

void TstListReport::missingOrDamagedTemplateIsReported()
{
    test::TestEnv env;
    customers(env.db());
    KeHu w;
    w.command1(masterlistcmd::Preview)->click(); // no report/ folder
    QCOMPARE(env.prompt.shown.size(), 1);
    // The message names the window and the step that failed. The product window below must report
    // its own name in the same form.
    QVERIFY(env.prompt.shown[0].text.startsWith(QStringLiteral("出错:KeHu.frm，过程：DaYin,")));
    QVERIFY(env.prompt.shown[0].text.contains(QStringLiteral("无法载入")));

    env.prompt.clear();
    // The folder now exists and holds a file under the product template's name, so this half meets
    // a template that is present but cannot be read.
    QDir().mkpath(env.path(QStringLiteral("report")));
    QFile f(ListReport::templatePath(ListReport::Products));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{ not a template");
    f.close();
    ChanPin p(env.db());
    const QString pdf = env.path(QStringLiteral("x.pdf"));
    // With the redirect set, a job that printed in spite of the damaged template would leave a
    // file here. The last check makes sure that there is none.
    Report::setPrintRedirect(pdf);
    p.printMenu()->actions().at(1)->trigger();
    Report::setPrintRedirect(QString());
    QCOMPARE(env.prompt.shown.size(), 1);
    QVERIFY(env.prompt.shown[0].text.startsWith(QStringLiteral("出错:ChanPin.frm，过程：DaYin,")));
    QVERIFY(!QFile::exists(pdf));
}

// KeHu and ChanPin are widgets, so this needs the main that creates a GUI application.
QTEST_MAIN(TstListReport)
#include "tst_listreport.moc"
