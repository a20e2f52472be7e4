/*
 * Checks the import of customers and products from Excel workbooks, from the mapping of columns to
 * the stored rows. A test writes a workbook or takes one from the data folder, loads it into an
 * import window, calls map to assign columns and a start row, and calls start. Then it reads the
 * prompts and the table. Loading comes before start, which refuses to run without a sheet. A run
 * that fails must leave the table as it was, and several tests compare the row count before and
 * after to prove it.
 */
#include "SmallFileSystem.h"
#include "SpecialFiles.h"
#include "TestEnv.h"
#include "XlsWriter.h"
#include "ZipWriter.h"
#include "masterdata/ChanPin.h"
#include "masterdata/DaoRuExcel.h"
#include "masterdata/KeHu.h"
#include "masterdata/MasterDataWindows.h"
#include "platform/db/Backup.h"
#include "platform/db/FileRules.h"
#include "platform/sheet/SheetCells.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/SheetExport.h"
#include "platform/text/StorableText.h"
#include "services/Pinyin.h"
#include "services/WindowRegistry.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QProgressBar>
#include <QtTest>

using namespace orl;

namespace {

// The one message a successful run shows. Tests compare it with the whole list of prompts, so an
// additional warning would fail them too.
const QString kDone = QStringLiteral("导入成功！");

// An .xlsx whose first row is `head`, then the rows (an empty list is an
// empty sheet row).
QString writeXlsx(test::TestEnv& env, const QString& name, const QStringList& head,
                  const QList<QVariantList>& rows)
{
    SheetTable t;
    t.header = head;
    t.rows = rows;
    const QString file = env.path(name);
    QString error;
    // A failed write is only logged here. The callers check loadFile, so the test stops there,
    // with the reason in the log.
    if (!writeSheet(file, t, &error))
        qWarning("%s", qPrintable(error));
    return file;
}

// Each pair is the number of a combo, which stands for a field, and the sheet column as text,
// counted from 1. Combos not named keep their state. The start row is text as well, because the
// window takes it as typed.
void map(ImportWindow& w, const QList<QPair<int, QString>>& combos, const QString& start)
{
    for (const auto& c : combos)
        w.combo1(c.first)->setCurrentText(c.second);
    w.text1()->setText(start);
}

int count(Database& db, const QString& table)
{
    // The table name is joined into the statement, so pass only fixed names such as those used in
    // this file.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// Returns the first column of the result as text, in the order the query gives. A query about
// several fields has to join them into one value.
QStringList column(Database& db, const QString& sql)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(sql))
        out << valueText(r.value(0));
    return out;
}

// Eleven product rows (sheet rows 2..12) with a price in column 3; the
// price of sheet row 10 replaced by `badPrice`.
QList<QVariantList> elevenProducts(const QVariant& badPrice)
{
    QList<QVariantList> rows;
    // r is the row number in the sheet, as row 1 holds the headings. Row 4 thus becomes P4 with
    // the price 4.5. The replaced price in row 10 has eight good rows before it, 2 to 9, which a
    // failed import has to take back.
    for (int r = 2; r <= 12; ++r)
        rows.append({QStringLiteral("P%1").arg(r), QStringLiteral("产品%1").arg(r),
                     r == 10 ? badPrice : QVariant(r + 0.5)});
    return rows;
}

} // namespace

// The tests share no data: those that touch a database create their own TestEnv, and a _data slot
// runs before its test to supply the rows.
class TstSheetImport : public QObject {
    Q_OBJECT
private slots:
    void checksInOrder_data();
    void checksInOrder();
    void requiredColumnsOnlyAndEmptyRows();
    void startRowPastTheEnd();
    void customerEmailAndFaxLandRight();
    void badPriceRollsBackEverything_data();
    void badPriceRollsBackEverything();
    void priceHeldToTheDialogRule_data();
    void priceHeldToTheDialogRule();
    void xlsWorkbook();
    void xlsFormulasAndRichTextOfAnotherProgram();
    void productListsSavedByOtherPrograms_data();
    void productListsSavedByOtherPrograms();
    void longFormulaTextOfGnumeric();
    void isoDatesOfOpenpyxl();
    void timeSerialsOfOpenpyxl();
    void stylesPartDecidesTheLoad_data();
    void stylesPartDecidesTheLoad();
    void unreadableFileIsReported();
    void pickedFileThatIsNoFileIsRefusedByName_data();
    void pickedFileThatIsNoFileIsRefusedByName();
    void halfPairStopsTheImport();
    void fullDiskIsNamedAndNothingStored();
    void listWindowsOpenTheirImporter();
};

void TstSheetImport::checksInOrder_data()
{
    QTest::addColumn<bool>("products");
    QTest::addColumn<QStringList>("combos");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("sheetRows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    const QString col = QStringLiteral("列号码，必须为数字");
    const QString startEmpty = QStringLiteral("数据起始行，不能为空");
    const QString startBad = QStringLiteral("数据起始行，必须为数字");
    const QString noSheet = QStringLiteral("请加载有数据的EXCEL表格！");
    // The focus column says where the cursor should go: a combo number, StartRow for the start row
    // box, or Nothing. Nothing also stands for a mapping without any problem.
    const int S = ImportProblem::StartRow, N = ImportProblem::Nothing;
    QTest::newRow("nothing mapped") << true << QStringList{} << "" << 0 << "产品编号不能为空" << 0;
    QTest::newRow("name missing") << true << QStringList{"1"} << "2" << 5 << "产品编名称不能为空" << 1;
    // The code column is already wrong, yet the missing name is reported first: required columns
    // are checked for being empty before any column is checked for being a number.
    QTest::newRow("name missing before a bad code") << true << QStringList{"a"} << "" << 0 << "产品编名称不能为空" << 1;
    QTest::newRow("code not a number") << true << QStringList{"a", "2"} << "2" << 5 << col << 0;
    QTest::newRow("name not a number") << true << QStringList{"1", "b"} << "2" << 5 << col << 1;
    // Combos 3 and 4 are both wrong, and the lower one is reported. Combo 2 is empty and passes,
    // since only the code and the name are required.
    QTest::newRow("first bad optional column")
        << true << QStringList{"1", "2", "", "x", "y"} << "2" << 5 << col << 3;
    // Sheet columns count from 1, so 0 is refused with the same message as a letter.
    QTest::newRow("column 0") << true << QStringList{"1", "2", "", "", "", "0"} << "2" << 5 << col << 5;
    // Blanks count as empty. No sheet is loaded in this row either, but the start row is the one
    // reported, so the check for a sheet comes later.
    QTest::newRow("start row empty") << true << QStringList{"1", "2"} << "  " << 0 << startEmpty << S;
    QTest::newRow("start row text") << true << QStringList{"1", "2"} << "abc" << 5 << startBad << S;
    QTest::newRow("start row 0") << true << QStringList{"1", "2"} << "0" << 5 << startBad << S;
    QTest::newRow("start row negative") << true << QStringList{"1", "2"} << "-3" << 5 << startBad << S;
    QTest::newRow("no sheet loaded") << true << QStringList{"1", "2"} << "2" << 0 << noSheet << N;
    // A start row of 1.6 passes as a number, and gaps between the mapped combos do no harm.
    QTest::newRow("products pass") << true << QStringList{"1", "2", "", "", "7", "8"} << "1.6" << 5 << "" << N;
    QTest::newRow("customer name missing") << false << QStringList{"", "2"} << "2" << 5 << "客户名称不能为空" << 0;
    QTest::newRow("customer email column bad")
        << false << QStringList{"1", "", "", "", "", "", "", "e"} << "2" << 5 << col << 7;
    QTest::newRow("customer names only pass") << false << QStringList{"1"} << "2" << 5 << "" << N;
}

void TstSheetImport::checksInOrder()
{
    QFETCH(bool, products);
    QFETCH(QStringList, combos);
    QFETCH(QString, start);
    QFETCH(int, sheetRows);
    QFETCH(QString, message);
    QFETCH(int, focus);
    const auto problem =
        checkMapping(products ? productImportSpec() : customerImportSpec(), combos, start, sheetRows);
    // No problem is compared as an empty message with the focus Nothing, so rows that pass and
    // rows that fail go through the same two checks.
    QCOMPARE(problem ? problem->message : QString(), message);
    QCOMPARE(problem ? problem->focus : int(ImportProblem::Nothing), focus);
}

void TstSheetImport::requiredColumnsOnlyAndEmptyRows()
{
    test::TestEnv env;
    // Four rows under the headings: a full one, an empty one, one with code and name only, and one
    // whose sole text is in column 4, which no combo names.
    const QString file = writeXlsx(env, QStringLiteral("产品.xlsx"), {"编号", "名称", "备用", "其他"},
                                   {{"A-1", "六角螺母", "x", 3.5},
                                    {},
                                    {"A-2", "王'记垫片", QVariant(), QVariant()},
                                    {QVariant(), QVariant(), QVariant(), "只有这一格"}});
    DaoRuExcel w(env.db());
    QVERIFY(w.loadFile(file));
    // The headings and the empty row both count, so a row number in a message agrees with the one
    // the user sees in Excel.
    QCOMPARE(w.sheetRows(), 5);
    // The grid heads its columns with the numbers that are entered in the combos, not with the
    // texts of the first sheet row.
    QCOMPARE(w.grid1()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
    map(w, {{0, "1"}, {1, "2"}}, "2");
    QVERIFY(w.start());
    QCOMPARE(env.prompt.texts(), QStringList{kDone});
    QVERIFY(w.progressBar1()->isHidden());

    const QList<QSqlRecord> rows = env.db().rows(
        QStringLiteral("SELECT 产品编号, 产品名称, 拼音码, 规格, 单位, 单价, 成本价, 产品类别, 备注, 状态 "
                       "FROM DT_产品档案 ORDER BY 序号"));
    QCOMPARE(rows.size(), 3); // the empty sheet row is skipped
    QCOMPARE(rows[0].value(0).toString(), QStringLiteral("A-1"));
    QCOMPARE(rows[0].value(2).toString(), getPY(QStringLiteral("六角螺母")));
    QCOMPARE(rows[1].value(1).toString(), QStringLiteral("王'记垫片"));
    // A row with text only in an unmapped column is still a record.
    QCOMPARE(rows[2].value(0).toString(), QString());
    // A field without a mapped column reads as empty text, or 0 for the two prices, and 状态 is set
    // to 有效. An unmapped price is therefore no error, while a mapped price column with an empty
    // cell is one, as badPriceRollsBackEverything shows.
    for (const QSqlRecord& r : rows) {
        for (int c : {3, 4, 7, 8})
            QCOMPARE(r.value(c).toString(), QString());
        QCOMPARE(r.value(5).toDouble(), 0.0);
        QCOMPARE(r.value(6).toDouble(), 0.0);
        QCOMPARE(r.value(9).toString(), QStringLiteral("有效"));
    }
}

void TstSheetImport::startRowPastTheEnd()
{
    test::TestEnv env;
    const QString file =
        writeXlsx(env, QStringLiteral("客户.xlsx"), {"名称"}, {{"甲"}, {"乙"}});
    DaoRuKeHuExcel w(env.db());
    QVERIFY(w.loadFile(file));
    // The sheet has three rows, so a start at row 9 leaves nothing to read. That still counts as a
    // successful run, with no row stored.
    map(w, {{0, "1"}}, "9");
    QVERIFY(w.start());
    QCOMPARE(env.prompt.texts(), QStringList{kDone});
    QCOMPARE(count(env.db(), QStringLiteral("DT_客户档案")), 0);
}

void TstSheetImport::customerEmailAndFaxLandRight()
{
    test::TestEnv env;
    const QString file = writeXlsx(env, QStringLiteral("客户.xlsx"),
                                   {"名称", "传真", "邮箱", "手机", "简称", "地址"},
                                   {{"佛山五金城", "0757-1", "a@b.cn", "139", "五金城", "南海"}});
    DaoRuKeHuExcel w(env.db());
    QVERIFY(w.loadFile(file));
    // The combos run 0 名称, 1 地址, ... 7 email, 8 传真, 9 手机, 10 备注, 11 简称.
    map(w, {{0, "1"}, {1, "6"}, {7, "3"}, {8, "2"}, {9, "4"}, {11, "5"}}, "2");
    QVERIFY(w.start());
    const QSqlRecord r = env.db().rows(QStringLiteral("SELECT * FROM DT_客户档案")).value(0);
    QCOMPARE(r.value(QStringLiteral("客户名称")).toString(), QStringLiteral("佛山五金城"));
    QCOMPARE(r.value(QStringLiteral("email")).toString(), QStringLiteral("a@b.cn"));
    QCOMPARE(r.value(QStringLiteral("传真")).toString(), QStringLiteral("0757-1"));
    QCOMPARE(r.value(QStringLiteral("手机")).toString(), QStringLiteral("139"));
    QCOMPARE(r.value(QStringLiteral("简称")).toString(), QStringLiteral("五金城"));
    QCOMPARE(r.value(QStringLiteral("地址")).toString(), QStringLiteral("南海"));
    QCOMPARE(r.value(QStringLiteral("拼音码")).toString(), getPY(QStringLiteral("佛山五金城")));
    // No combo is mapped to the customer code, and it stays NULL. The unmapped 联系人 is only
    // required to read as empty text.
    QVERIFY(r.value(QStringLiteral("客户编码")).isNull());
    QCOMPARE(r.value(QStringLiteral("联系人")).toString(), QString());
}

void TstSheetImport::badPriceRollsBackEverything_data()
{
    QTest::addColumn<QVariant>("price");
    QTest::newRow("text") << QVariant(QStringLiteral("面议"));
    // The price column is mapped in this test, so an empty cell in it is refused and not taken as
    // 0.
    QTest::newRow("empty") << QVariant();
    QTest::newRow("number with unit") << QVariant(QStringLiteral("12元"));
    QTest::newRow("thousands separator") << QVariant(QStringLiteral("1,200"));
}

void TstSheetImport::badPriceRollsBackEverything()
{
    QFETCH(QVariant, price);
    test::TestEnv env;
    // A row from before the import. It must outlast the failed run, so taking the import back may
    // not empty the table.
    env.db().exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称, 单价) VALUES ('OLD', '旧产品', 1)"));
    const QStringList head{"编号", "名称", "单价"};
    DaoRuExcel w(env.db());
    QVERIFY(w.loadFile(writeXlsx(env, QStringLiteral("坏.xlsx"), head, elevenProducts(price))));
    map(w, {{0, "1"}, {1, "2"}, {4, "3"}}, "2");
    QVERIFY(!w.start());
    QCOMPARE(env.prompt.shown.size(), 1);
    const QString text = env.prompt.shown[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("出错:DaoRuExcel.frm，过程：DaoRuDB,")), qPrintable(text));
    // The message counts rows as the sheet does, with the headings as row 1, so the ninth product
    // is reported as row 10.
    QVERIFY2(text.contains(QStringLiteral("第10行")), qPrintable(text));
    QCOMPARE(env.prompt.shown[0].icon, Prompt::Critical);
    QVERIFY(w.progressBar1()->isVisible() || !w.isVisible());
    QCOMPARE(column(env.db(), QStringLiteral("SELECT 产品编号 FROM DT_产品档案")), QStringList{"OLD"});

    // Mended and run again: every row once, none twice.
    env.prompt.clear();
    // The same window is used again with the mapping still in place. Eleven rows plus the old one
    // make 12; rows left from the failed run would push the count higher.
    QVERIFY(w.loadFile(writeXlsx(env, QStringLiteral("好.xlsx"), head, elevenProducts(7))));
    QVERIFY(w.start());
    QCOMPARE(env.prompt.texts(), QStringList{kDone});
    QCOMPARE(count(env.db(), QStringLiteral("DT_产品档案")), 12);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 单价 FROM DT_产品档案 WHERE 产品编号 = 'P4'")).toDouble(), 4.5);
}

void TstSheetImport::priceHeldToTheDialogRule_data()
{
    QTest::addColumn<int>("field");        // the price column is mapped to 单价 or 成本价
    QTest::addColumn<QVariant>("price");   // sheet row 10, column 3
    QTest::addColumn<QString>("refusal");  // empty: imported
    QTest::addColumn<double>("stored");
    const int danJia = productfield::Price, chengBen = productfield::Cost;
    const QString at = QStringLiteral("第10行第3列的");
    // The rule's cases are the store's (tst_chanpinstore's priceRule); here
    // a text cell and a number cell each as the import reads it.
    QTest::newRow("30 digits as text")
        << danJia << QVariant(QStringLiteral("123456789012345678901234567890"))
        << at + "单价“123456789012345678901234567890”不能导入：单价的整数部分不能超过12位" << 0.0;
    // A number cell holds a double, so the message shows 15 significant digits and an exponent and
    // not the 30 digits of the source. The limit of 12 integer digits is the same for both kinds
    // of cell.
    QTest::newRow("30 digits as a number")
        << danJia << QVariant(123456789012345678901234567890.0)
        << at + "单价“1.23456789012346e+29”不能导入：单价的整数部分不能超过12位" << 0.0;
    // The column is mapped to 成本价 here, so the message must name that field and not 单价.
    QTest::newRow("no number, named with its column") << chengBen << QVariant(QStringLiteral("１２ｋｇ"))
                                                      << at + "成本价“１２ｋｇ”不是数字" << 0.0;
    // Full-width digits and the full-width point are read as a number, and the ideographic space
    // in front is dropped, which gives 12.5.
    QTest::newRow("full-width figures") << danJia << QVariant(QStringLiteral("\u3000１２．５")) << QString() << 12.5;
    // A number cell is stored exactly as the file holds it: nothing is
    // rounded, so nothing is refused for digits.
    QTest::newRow("number cell with binary noise") << chengBen << QVariant(0.1 + 0.2) << QString() << 0.1 + 0.2;
}

// A price read from a sheet is held to the product dialog's rule: a refused
// price stops the import, names row, column, field and value, and nothing
// of the workbook is stored.
void TstSheetImport::priceHeldToTheDialogRule()
{
    QFETCH(int, field);
    QFETCH(QVariant, price);
    QFETCH(QString, refusal);
    QFETCH(double, stored);
    test::TestEnv env;
    const QStringList head{"编号", "名称", "价格"};
    DaoRuExcel w(env.db());
    QVERIFY(w.loadFile(writeXlsx(env, QStringLiteral("价格.xlsx"), head, elevenProducts(price))));
    // The same sheet column goes to 单价 or to 成本价, depending on the row of the table, so both
    // fields are held to the rule.
    map(w, {{0, "1"}, {1, "2"}, {field, "3"}}, "2");
    // An empty refusal means that the import must succeed, so this line covers both outcomes.
    QCOMPARE(w.start(), refusal.isEmpty());
    QCOMPARE(env.prompt.shown.size(), 1);
    if (!refusal.isEmpty()) {
        // Compared as a whole, including the closing sentence that nothing was saved. The row
        // count in the next check confirms that sentence.
        QCOMPARE(env.prompt.shown[0].text, QStringLiteral("出错:DaoRuExcel.frm，过程：DaoRuDB,") + refusal
                                               + QStringLiteral("。本次导入已全部撤销，没有保存任何记录。"));
        QCOMPARE(count(env.db(), QStringLiteral("DT_产品档案")), 0);
        return;
    }
    QCOMPARE(env.prompt.texts(), QStringList{kDone});
    const QString column = field == productfield::Price ? QStringLiteral("单价") : QStringLiteral("成本价");
    // P10 is the product of sheet row 10, the one that received the price under test.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT %1 FROM DT_产品档案 WHERE 产品编号 = 'P10'").arg(column)).toDouble(),
             stored);
}

void TstSheetImport::xlsWorkbook()
{
    test::TestEnv env;
    DaoRuExcel w(env.db());
    QVERIFY(w.loadFile(QStringLiteral(ORL_SOURCE_DIR "/tests/masterdata/data/产品.xls")));
    // Five sheet rows with a start at row 2 leave four to read, and they give three records.
    QCOMPARE(w.sheetRows(), 5);
    map(w, {{0, "1"}, {1, "2"}, {2, "3"}, {4, "4"}}, "2");
    QVERIFY(w.start());
    const QList<QSqlRecord> rows =
        env.db().rows(QStringLiteral("SELECT 产品编号, 产品名称, 规格, 单价 FROM DT_产品档案 ORDER BY 序号"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].value(1).toString(), QStringLiteral("不锈钢螺丝"));
    QCOMPARE(rows[0].value(2).toString(), QStringLiteral("M6*20"));
    QCOMPARE(rows[0].value(3).toDouble(), 0.35);
    QCOMPARE(rows[2].value(0).toString(), QStringLiteral("X-03"));
    QCOMPARE(rows[2].value(3).toDouble(), 2.0);
}

// Written by gnumeric from a workbook with formulas (number, text and
// boolean results) and rich texts that mix scripts: every value arrives.
void TstSheetImport::xlsFormulasAndRichTextOfAnotherProgram()
{
    test::TestEnv env;
    const QString file = QStringLiteral(ORL_SOURCE_DIR "/tests/masterdata/data/公式与富文本.xls");
    DaoRuExcel w(env.db());
    QVERIFY(w.loadFile(file));
    // Combo 3 is not mapped, so columns 4 to 6 go to 单价, 成本价 and 备注.
    map(w, {{0, "1"}, {1, "2"}, {2, "3"}, {4, "4"}, {5, "5"}, {7, "6"}}, "2");
    QVERIFY(w.start());
    QCOMPARE(env.prompt.texts(), QStringList{kDone});
    QStringList got;
    for (const QSqlRecord& r : env.db().rows(QStringLiteral(
             "SELECT 产品编号, 产品名称, 规格, 单价, 成本价, 备注 FROM DT_产品档案 ORDER BY 序号")))
        got << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                           QString::number(r.value(3).toDouble()), QString::number(r.value(4).toDouble()),
                           r.value(5).toString()}
                   .join(QLatin1Char('|'));
    // The boolean result arrives as the text FALSE. The third row ends with a bar because its
    // remark is empty.
    QCOMPARE(got, (QStringList{"T-01|铜芯电线 BV2.5|100米|2.5|2|T-01/100米",
                               "T-02|不锈钢螺丝 M6|M6*20|0.35|0.2|FALSE",
                               "T-03|PVC管 Φ20|4米|2.85|3|"}));

    // The other sheet a user may pick reads the same way.
    SheetReader r;
    // The reader is used without the window here. Its column index starts at 0, while the combos
    // of the window count from 1.
    QVERIFY(r.open(file));
    QVERIFY(r.selectSheet(QStringLiteral("第二页")));
    QCOMPARE(r.text(1, 0), QStringLiteral("佛山五金城 A区"));
    QCOMPARE(r.text(1, 1), QStringLiteral("南海区"));
}

// A product list saved as .xls by LibreOffice and by gnumeric (Excel 97
// and, in a Western locale, Excel 95 in code page 1252).
void TstSheetImport::productListsSavedByOtherPrograms_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");   // 编号|名称|规格|单价|备注
    // The rows mix Chinese with Φ, curly quotes and a dash, which a wrong character set would
    // spoil. The third one has no remark and so ends with a bar.
    const QStringList chinese = {"LO-01|铜芯电线 BV2.5|100米|285.5|红色", "LO-02|不锈钢螺丝 M6|M6*20|0.35|“304”材质",
                                 "LO-03|PVC管 Φ20|4米|12|", "LO-04|六角螺母|M8|0.12|含税 – 13%"};
    QTest::newRow("LibreOffice") << QStringLiteral("产品_LibreOffice.xls") << chinese;
    QTest::newRow("gnumeric") << QStringLiteral("产品_gnumeric.xls") << chinese;
    // The accents, curly quotes and dash in these rows come out right only if the bytes are
    // decoded with the code page of the file.
    QTest::newRow("gnumeric, Excel 95")
        << QStringLiteral("产品_gnumeric_Excel95_cp1252.xls")
        << QStringList{"GN-01|Café crème|5|5.5|“quoted” – dash", "GN-02|Ångström|Ø20|2.25|naïve"};
}

void TstSheetImport::productListsSavedByOtherPrograms()
{
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    test::TestEnv env;
    DaoRuExcel w(env.db());
    QVERIFY(w.loadFile(QStringLiteral(ORL_SOURCE_DIR "/tests/masterdata/data/") + file));
    // Column 4 of these workbooks is not mapped: the price is taken from column 5 and the remark
    // from column 6.
    map(w, {{0, "1"}, {1, "2"}, {2, "3"}, {4, "5"}, {7, "6"}}, "2");
    QVERIFY(w.start());
    QCOMPARE(env.prompt.texts(), QStringList{kDone});
    QStringList got;
    for (const QSqlRecord& r : env.db().rows(
             QStringLiteral("SELECT 产品编号, 产品名称, 规格, 单价, 备注 FROM DT_产品档案 ORDER BY 序号")))
        got << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                           QString::number(r.value(3).toDouble()), r.value(4).toString()}
                   .join(QLatin1Char('|'));
    QCOMPARE(got, rows);
}

// gnumeric writes a formula's text result of 6,003 characters as one STRING
// record continued in plain bytes, a character split at the cut.
void TstSheetImport::longFormulaTextOfGnumeric()
{
    SheetReader r;
    QString error;
    QVERIFY2(r.open(QStringLiteral(ORL_SOURCE_DIR "/tests/masterdata/data/长公式文本_gnumeric.xls"), &error),
             qPrintable(error));
    // 3,000 times two characters plus END make the 6,003. The end mark shows that the text was
    // read to its last character.
    QCOMPARE(r.text(1, 1), QStringLiteral("中文").repeated(3000) + QStringLiteral("END"));
}

// openpyxl (3.0.9, Workbook(iso_dates=True)) writes dates, date-times and
// times of day as ISO texts in cells of type "d": each reads as the program
// shows it, fractions of a second dropped.
void TstSheetImport::isoDatesOfOpenpyxl()
{
    test::TestEnv env;
    DaoRuExcel w(env.db());
    QVERIFY(w.loadFile(QStringLiteral(ORL_SOURCE_DIR "/tests/masterdata/data/日期时间_openpyxl.xlsx")));
    QVERIFY(env.prompt.shown.isEmpty());
    // The date, the time and the date-time go to 规格, 单位 and 备注. These are text fields, so the
    // database keeps exactly what the import made of the cell.
    map(w, {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}, {7, "5"}}, "2");
    QVERIFY(w.start());
    QCOMPARE(env.prompt.texts(), QStringList{kDone});
    // Joining with || gives NULL as soon as one part is NULL, so a field that was not filled would
    // spoil its whole line and show up here.
    QCOMPARE(column(env.db(), QStringLiteral("SELECT 产品编号 || '|' || 规格 || '|' || 单位 || '|' || 备注 "
                                             "FROM DT_产品档案 ORDER BY 序号")),
             (QStringList{"D-01|2024-01-02|12:30:00|2024-01-02 03:04:05", "D-02|2024-02-29|12:30:00|2024-12-31 23:59:59"}));
}

// openpyxl (3.0.9, default workbook) writes times of day as serials in
// format 21 (h:mm:ss), durations in "[hh]:mm:ss", dates and date-times in
// date formats: a time is never a date of 1899 or 1900, 23:59:59.9 stays
// in its day, a duration counts its hours.
void TstSheetImport::timeSerialsOfOpenpyxl()
{
    test::TestEnv env;
    DaoRuExcel w(env.db());
    QVERIFY(w.loadFile(QStringLiteral(ORL_SOURCE_DIR "/tests/masterdata/data/时间_openpyxl.xlsx")));
    QVERIFY(env.prompt.shown.isEmpty());
    map(w, {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}, {6, "5"}, {7, "6"}}, "2");
    QVERIFY(w.start());
    QCOMPARE(env.prompt.texts(), QStringList{kDone});
    // The second value of each line is a time of day and the third a duration. 36:00:00 has to
    // stay above 24 hours, and a time of 00:00:00 must not turn into a date.
    QCOMPARE(column(env.db(), QStringLiteral("SELECT 产品编号 || '|' || 规格 || '|' || 单位 || '|' || 产品类别 || '|' || 备注 "
                                             "FROM DT_产品档案 ORDER BY 序号")),
             (QStringList{"T-01|00:00:00|36:00:00|2024-01-02|2024-01-02 03:04:05",
                          "T-02|12:30:00|00:00:00|2024-02-29|2024-03-01",
                          "T-03|23:59:59|01:30:00|1900-03-01|2024-12-31 23:59:59"}));
}

// Without its styles part a workbook's dates would arrive as serial
// numbers: a styles part that cannot be read, or that the workbook names
// and the package lacks, stops the load and nothing is imported. A
// workbook that names no styles part has none and loads.
void TstSheetImport::stylesPartDecidesTheLoad_data()
{
    QTest::addColumn<QByteArray>("stylesRel");   // empty: the workbook names none
    QTest::addColumn<QByteArray>("styles");      // empty: the package has none
    QTest::addColumn<QString>("error");          // empty: the sheet loads
    QTest::addColumn<QString>("cell");           // B1 as loaded
    const QByteArray rel = "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/styles\" Target=\"styles.xml\"/>";
    // Ends inside the second xf element on purpose. A row that adds only > leaves the element open
    // and the XML broken; a row that adds /> closes it. Number format 14 is Excel's built-in short
    // date.
    const QByteArray head = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs count=\"2\">"
                            "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"";
    QTest::newRow("malformed") << rel << head + "></cellXfs></styleSheet>" << QStringLiteral("样式表无法读取") << QString();
    QTest::newRow("named but missing") << rel << QByteArray() << QStringLiteral("EXCEL文件已损坏（缺少样式表xl/styles.xml）")
                                       << QString();
    QTest::newRow("named and there") << rel << head + "/></cellXfs></styleSheet>" << QString() << QStringLiteral("2024-01-01");
    // The same cell without styles is a plain number: 45292 is the serial of 2024-01-01, the date
    // expected in the row above.
    QTest::newRow("none named, none there") << QByteArray() << QByteArray() << QString() << QStringLiteral("45292");
}

void TstSheetImport::stylesPartDecidesTheLoad()
{
    QFETCH(QByteArray, stylesRel);
    QFETCH(QByteArray, styles);
    QFETCH(QString, error);
    QFETCH(QString, cell);
    test::TestEnv env;
    const QString file = env.path(QStringLiteral("样式.xlsx"));
    // The smallest package the test needs: a workbook, its relations and one sheet. B1 has s="1"
    // and so uses the second xf of the styles, the one with the date format.
    QList<QPair<QString, QByteArray>> parts = {
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/>" + stylesRel + "</Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>P1</t></is></c><c r=\"B1\" s=\"1\"><v>45292</v></c>"
         "</row></sheetData></worksheet>"}};
    // The relation and the part are added independently of each other, which makes the case
    // possible where the workbook names a part that the package lacks.
    if (!styles.isEmpty())
        parts.append({QStringLiteral("xl/styles.xml"), styles});
    QVERIFY(test::writeZip(file, parts));
    const int before = count(env.db(), QStringLiteral("DT_产品档案"));
    DaoRuExcel w(env.db());
    const bool loaded = w.loadFile(file);
    // The sheet is a single row without headings, so the import starts at row 1. Column 1 feeds
    // both the code and the name, because both are required.
    map(w, {{0, "1"}, {1, "1"}, {2, "2"}}, "1");
    if (error.isEmpty()) {
        QVERIFY(loaded);
        QVERIFY(w.start());
        QCOMPARE(env.prompt.texts(), QStringList{kDone});
        // Rows that were there before the import are skipped, so only the imported one is
        // compared.
        QCOMPARE(column(env.db(), QStringLiteral("SELECT 产品编号 || '|' || 规格 FROM DT_产品档案 ORDER BY 序号")).mid(before),
                 QStringList{QStringLiteral("P1|") + cell});
        return;
    }
    QVERIFY(!loaded);
    QCOMPARE(env.prompt.texts().size(), 1);
    // An error while loading names Command1_Click, whereas one during the import names DaoRuDB, so
    // the message tells the two steps apart.
    QVERIFY2(env.prompt.texts().at(0).startsWith(QStringLiteral("出错:DaoRuExcel.frm，过程：Command1_Click,")) &&
                 env.prompt.texts().at(0).contains(error),
             qPrintable(env.prompt.texts().at(0)));
    env.prompt.clear();
    // The mapping is complete, so the only thing left to refuse is the sheet: a failed load leaves
    // none behind.
    QVERIFY(!w.start());
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("请加载有数据的EXCEL表格！")});
    QCOMPARE(count(env.db(), QStringLiteral("DT_产品档案")), before);
}

// A cell whose text the database would store changed (half of a surrogate
// pair, which an .xls holds as it was typed) stops the run with its row and
// field named; nothing of the sheet stays.
void TstSheetImport::halfPairStopsTheImport()
{
    test::TestEnv env;
    const int before = count(env.db(), QStringLiteral("DT_客户档案"));
    test::XlsWriter x;
    x.addSheet(QStringLiteral("Sheet1"));
    x.label(0, 0, QStringLiteral("名称"));
    x.label(0, 1, QStringLiteral("地址"));
    x.label(1, 0, QStringLiteral("甲公司"));
    x.label(1, 1, QStringLiteral("南海"));
    x.label(2, 0, QStringLiteral("乙公司"));
    // 0xD800 is the first half of a surrogate pair and is followed by y, not by a second half.
    // UTF-8 has no valid form for it.
    x.label(2, 1, QStringLiteral("x") + QChar(char16_t(0xD800)) + QStringLiteral("y"));
    const QString file = env.path(QStringLiteral("客户.xls"));
    QVERIFY(x.write(file));
    DaoRuKeHuExcel w(env.db());
    QVERIFY(w.loadFile(file));
    map(w, {{0, "1"}, {1, "2"}}, "2");
    QVERIFY(!w.start());
    QCOMPARE(env.prompt.shown.size(), 1);
    const QString text = env.prompt.shown[0].text;
    // The writer counts rows from 0, so its row 2 is reported as row 3. The good row before it
    // must be taken back as well, as the count below shows.
    QVERIFY2(text.contains(QStringLiteral("第3行：") + unstorableTextMessage(QStringLiteral("地址"))), qPrintable(text));
    QCOMPARE(count(env.db(), QStringLiteral("DT_客户档案")), before);
}

// The database on a full disk: the import says so, naming the folder, and
// stores nothing; the database file keeps its bytes.
void TstSheetImport::fullDiskIsNamedAndNothingStored()
{
    test::TestEnv env;
    QList<QVariantList> rows;
    for (int i = 0; i < 3000; ++i) {
        // The hash in hex has 64 characters, so a name and an address take 64 + 192 = 256, and
        // 3,000 rows take 768,000. That is far more than the 32 KiB given to fill below.
        const QByteArray h = QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex();
        rows.append({QString::fromLatin1(h), QString::fromLatin1(h + h + h)});
    }
    const QString sheet = writeXlsx(env, QStringLiteral("客户.xlsx"), {"名称", "地址"}, rows);
    // The sheet is already written outside this file system, so it takes none of the 8 MiB. Where
    // such a file system cannot be set up, the test is skipped.
    test::SmallFileSystem fs(8 << 20);
    if (!fs.ok())
        QSKIP(qPrintable(fs.skipReason()));
    const QString file = fs.path(QStringLiteral("db.mdb"));
    QString error;
    // The backup gives the small file system a database with the tables the import needs. From
    // here on the test works with db and not with env.db().
    QVERIFY2(backupDatabase(env.db(), file, &error), qPrintable(error));
    Database db;
    QVERIFY2(db.open(file, &error), qPrintable(error));
    const int before = count(db, QStringLiteral("DT_客户档案"));
    // The disk is filled only after the copy has been made and opened, so the shortage meets the
    // import and not the setup.
    QVERIFY(fs.fill(32 * 1024));
    // Returns an empty array if the file cannot be opened.
    const auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray stored = bytes();

    DaoRuKeHuExcel w(db);
    QVERIFY(w.loadFile(sheet));
    map(w, {{0, "1"}, {1, "2"}}, "2");
    QVERIFY(!w.start());
    QCOMPARE(env.prompt.shown.size(), 1);
    const QString text = env.prompt.shown[0].text;
    QVERIFY2(text.contains(diskFullMessage(fs.path())), qPrintable(text));
    // The message must be the program's own text; an English error with the word full in it would
    // fail here.
    QVERIFY2(!text.contains(QStringLiteral("full")), qPrintable(text));
    QCOMPARE(count(db, QStringLiteral("DT_客户档案")), before);
    // Closed before the file is read again, so the comparison covers what is on disk after the
    // connection has ended.
    db.close();
    QCOMPARE(bytes(), stored);
}

void TstSheetImport::unreadableFileIsReported()
{
    test::TestEnv env;
    DaoRuKeHuExcel w(env.db());
    // A good sheet is loaded first, so the window has something it could wrongly keep when the
    // next file fails.
    QVERIFY(w.loadFile(writeXlsx(env, QStringLiteral("客户.xlsx"), {"名称"}, {{"甲"}})));
    const QString junk = env.path(QStringLiteral("不是表格.xlsx"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("plain text");
    f.close();
    QVERIFY(!w.loadFile(junk));
    QVERIFY(env.prompt.texts().value(0).startsWith(QStringLiteral("出错:DaoRuKeHuExcel.frm，过程：Command1_Click,")));
    // The sheet of the earlier file is not imported under the new name.
    env.prompt.clear();
    // The mapping would fit the earlier sheet, so a refusal here shows that the failed load has
    // dropped it.
    map(w, {{0, "1"}}, "1");
    QVERIFY(!w.start());
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("请加载有数据的EXCEL表格！")});
    QCOMPARE(count(env.db(), QStringLiteral("DT_客户档案")), 0);
}

void TstSheetImport::pickedFileThatIsNoFileIsRefusedByName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    // %1 is replaced with the path in the test, since the folder is known only once the TestEnv
    // exists.
    QTest::newRow("named pipe without a writer") << "fifo" << "“%1”是一个命名管道，不是文件。";
    QTest::newRow("/dev/zero") << "devzero" << "“%1”是一个设备，不是文件。";
    QTest::newRow("folder") << "folder" << "“%1”是一个文件夹，不是文件。";
    QTest::newRow("socket") << "socket" << "“%1”是一个套接字，不是文件。";
    QTest::newRow("link that leads nowhere") << "dangling" << "“%1”是一个链接，它指向的文件不存在。";
}

// Refused at once by name: an open of a pipe without a writer, or the
// reads of /dev/zero, would never end.
void TstSheetImport::pickedFileThatIsNoFileIsRefusedByName()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    test::TestEnv env;
    // /dev/zero already exists on the system, while the other kinds are created under an .xlsx
    // name, so the refusal cannot rest on the file's ending.
    const QString path =
        kind == QLatin1String("devzero") ? QStringLiteral("/dev/zero") : env.path(QStringLiteral("产品.xlsx"));
    if (kind != QLatin1String("devzero"))
        QVERIFY(test::makeSpecialFile(kind, path));
    // The message shows the path with the separators of the platform, so the expected text is
    // built the same way.
    expected = expected.arg(QDir::toNativeSeparators(path));
    DaoRuExcel w(env.db());
    QVERIFY(!w.loadFile(path));
    QCOMPARE(env.prompt.texts(), QStringList{expected});
    // The reader refuses it too, whoever calls it.
    SheetReader reader;
    QString error;
    QVERIFY(!reader.open(path, &error));
    QCOMPARE(error, expected);
}

void TstSheetImport::listWindowsOpenTheirImporter()
{
    test::TestEnv env;
    // Registers the importers before the list windows are used, as those windows are to open them
    // below.
    registerMasterDataWindows(windows());
    {
        KeHu w;
        // Set up before the click, because a modal dialog holds the calling code until it is
        // closed. The result is read afterwards and would stay false if no such dialog came up, in
        // which case the checks inside would never have run.
        const auto ran = test::onModal<DaoRuKeHuExcel>([](DaoRuKeHuExcel& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("从EXCEL中导入客户档案..."));
            // Twelve combos, numbered 0 to 11, which agrees with the mapping in
            // customerEmailAndFaxLandRight. The product importer below has eight.
            QCOMPARE(d.comboCount(), 12);
            QCOMPARE(d.combo1(customerfield::ShortName)->count(), 51);
            QVERIFY(d.progressBar1()->isHidden());
        });
        w.command1(masterlistcmd::Import)->click();
        QVERIFY(*ran);
    }
    {
        ChanPin w(env.db());
        const auto ran = test::onModal<DaoRuExcel>([](DaoRuExcel& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("从EXCEL文件中导入产品档案..."));
            QCOMPARE(d.comboCount(), 8);
            // Nothing is chosen in advance: the code column starts out empty, and a start in that
            // state is refused, as checksInOrder shows.
            QCOMPARE(d.combo1(productfield::Code)->currentText(), QString());
        });
        w.importExportMenu()->actions().at(0)->trigger();
        QVERIFY(*ran);
    }
    QVERIFY(env.prompt.shown.isEmpty());
}

QTEST_MAIN(TstSheetImport)
#include "tst_sheetimport.moc"
