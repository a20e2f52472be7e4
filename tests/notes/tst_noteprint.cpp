/*
 * Takes a delivery note from the database to a PDF file and reads the PDF's text back to see what
 * was printed. Both tests follow one path: a fresh TestEnv gets the fixture note, GeShiList::jk2
 * yields the format name and the price flag, and a NotePrintJob built from these produces the PDF,
 * which pdfText turns into text. One test prints through the report's redirect with prices shown;
 * the other exports a format without prices and looks for figures that must be absent. The
 * template folder is set before jk2 and the job run.
 */
#include "TestEnv.h"

#include "notes/NotePrintJob.h"
#include "notes/GeShiList.h"
#include "platform/report/Report.h"
#include "platform/text/CapitalAmount.h"
#include "services/MainModule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace orl;
using test::pdfText;
using namespace orl::report;

namespace {

const QString kNumber = QStringLiteral("KD202403-015");

struct Line {
    const char* code;
    const char* name;
    const char* spec;
    const char* unit;
    double qty;
    double price;
};

// The quantities add up to 103 and the amounts to 426 + 204 + 98 + 180 + 654 = 1562. The 103 is
// written out again in the note's header and in formatWithoutPrices, so a changed quantity has to
// be carried to both.
const Line kLines[] = {
    {"A-1001", "不锈钢六角螺栓", "M8×40", "盒", 12, 35.5},
    {"A-1002", "镀锌平垫圈", "Φ8", "包", 30, 6.8},
    {"B-2010", "尼龙扎带", "4×200mm", "包", 8, 12.25},
    {"C-3300", "电工绝缘胶带", "18mm×10m", "卷", 50, 3.6},
    {"D-0420", "铜芯电线", "BV2.5平方", "卷", 3, 218},
};

double fixtureTotal()
{
    double total = 0;
    for (const Line& l : kLines)
        total += l.qty * l.price;
    return total;
}

// One stored note with its lines and the company row.
void insertFixtureNote(Database& db)
{
    // An update changes nothing when no row has 序号 1, so the database must already hold a company
    // row.
    db.exec(QStringLiteral("update DT_公司资料 set 公司全称=?, 地址=?, 电话=?, 传真=?, 英文名=? where 序号=1"),
            {QStringLiteral("华南五金机电有限公司"), QStringLiteral("佛山市南海区桂城街道五金城8号"),
             QStringLiteral("0757-86661234"), QStringLiteral("0757-86661235"),
             QStringLiteral("South China Hardware Co., Ltd.")});
    db.exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 客户地址, 联系人, 联系电话, 送货日期, "
                           "业务员, 付款方式, 合同号码, 送货车号, 送货方式, 制单人, 备注, 单据状态, 数量, 金额) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {kNumber, QStringLiteral("广州恒通建材贸易有限公司"), QStringLiteral("广州市白云区石井工业园3栋"),
             QStringLiteral("李经理"), QStringLiteral("13800138000"), QStringLiteral("2024-03-15"),
             QStringLiteral("王强"), QStringLiteral("月结30天"), QStringLiteral("HT-2024-088"),
             QStringLiteral("粤A·3K921"), QStringLiteral("送货上门"), QStringLiteral("陈丽"),
             QStringLiteral("轻拿轻放"), QStringLiteral("未打印"), 103, fixtureTotal()});
    for (const Line& l : kLines)
        db.exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 单位, 数量, 单价, 金额) "
                               "values (?,?,?,?,?,?,?,?)"),
                {kNumber, QString::fromUtf8(l.code), QString::fromUtf8(l.name), QString::fromUtf8(l.spec),
                 QString::fromUtf8(l.unit), l.qty, l.price, l.qty * l.price});
}


// Leaves a copy of the PDF at the path held in the environment variable; with the variable unset
// or empty nothing is copied.
void keep(const QString& pdf, const char* envName)
{
    const QString target = qEnvironmentVariable(envName);
    if (!target.isEmpty()) {
        // QFile::copy does not overwrite, so the file of an earlier run has to go first.
        QFile::remove(target);
        QFile::copy(pdf, target);
    }
}

} // namespace

class TstNotePrint : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function, and a skip here skips that function too.
    void init()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
    }

    void defaultFormatPrintsTheNote()
    {
        test::TestEnv env;
        insertFixtureNote(env.db());
        mainState().strTemplatePath = env.path(QStringLiteral("template888/"));

        QString name, xs;
        GeShiList::jk2(env.db(), nullptr, name, xs);
        // No format or parameter was changed above, so these are the values a new test database
        // starts with.
        QCOMPARE(name, QStringLiteral("送货单"));
        QCOMPARE(xs, QStringLiteral("0"));

        NotePrintJob job(env.db(), kNumber, name, NotePrintJob::hidesPrices(xs));
        QVERIFY(job.prepare());
        QSignalSpy end(&job.report(), &Report::printEnd);
        const QString pdf = env.path(QStringLiteral("note.pdf"));
        Report::setPrintRedirect(pdf);
        // The result is checked only after the redirect is cleared: a failing QVERIFY returns at
        // once and would leave the static redirect set for the next test.
        const bool printed = job.print(false);
        Report::setPrintRedirect(QString());
        QVERIFY(printed);
        QCOMPARE(end.count(), 1);
        keep(pdf, "ORL_NOTES_KEEP_PDF");

        const QString text = pdfText(pdf);
        QStringList expected{QStringLiteral("华南五金机电有限公司"), kNumber, QStringLiteral("广州恒通建材贸易有限公司"),
                             capitalAmount(fixtureTotal()), QString::number(fixtureTotal(), 'f', 2),
                             QStringLiteral("地址：佛山市南海区桂城街道五金城8号"), QStringLiteral("218.00")};
        for (const Line& l : kLines)
            expected << QString::fromUtf8(l.name);
        for (const QString& s : expected)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    }

    void formatWithoutPrices()
    {
        test::TestEnv env;
        insertFixtureNote(env.db());
        mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
        // The case expression writes every row, so the mark is cleared from the other formats in
        // the same statement.
        env.db().exec(QStringLiteral("update DT_打印格式 set 默认 = case when 格式名称='送货单(不含价格)' then '1' else '' end"));
        env.db().exec(QStringLiteral("update DT_打印参数 set 参数值='-1' where 参数名称='显示单价'"));

        QString name, xs;
        GeShiList::jk2(env.db(), nullptr, name, xs);
        QCOMPARE(name, QStringLiteral("送货单(不含价格)"));
        QCOMPARE(xs, QStringLiteral("-1"));
        NotePrintJob job(env.db(), kNumber, name, NotePrintJob::hidesPrices(xs));
        const QString pdf = env.path(QStringLiteral("noprices.pdf"));
        QVERIFY(job.exportPdf(pdf));
        keep(pdf, "ORL_NOTES_KEEP_PDF2");
        const QString text = pdfText(pdf);
        for (const Line& l : kLines)
            QVERIFY2(text.contains(QString::fromUtf8(l.name)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("103")));     // quantity total
        // 218.00 and 35.50 are the prices 218 and 35.5 with two decimals, the form in which the
        // priced format would print them.
        for (const QString& s : {QStringLiteral("单价"), QStringLiteral("218.00"), QStringLiteral("35.50"),
                                 capitalAmount(fixtureTotal())})
            QVERIFY2(!text.contains(s), qPrintable(s));
    }
};

QTEST_MAIN(TstNotePrint)
#include "tst_noteprint.moc"
