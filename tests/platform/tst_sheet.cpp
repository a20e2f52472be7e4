/*
 * Exercises spreadsheet export and import end to end. Tables and list grids go out through
 * writeSheet, exportToExcel or exportGridToExcel, and the result is opened again with SheetReader;
 * other workbooks are built by hand, as zipped XML or through test::XlsWriter, to present shapes
 * the exporter does not write. The tests share one TestEnv, whose scripted prompt must be given
 * its answers before an export runs and afterwards holds the dialogs that were shown. Damaged or
 * out-of-range input has to fail the open with a message the user can act on. The slots with a
 * matching _data slot run once for each row it adds.
 */
#include <glib.h>

#include "TestEnv.h"
#include "XlsWriter.h"
#include "ZipWriter.h"
#include "platform/db/FileRules.h"
#include "platform/grid/ListGrid.h"
#include "platform/sheet/SheetExport.h"
#include "services/SheetExportDialog.h"
#include "platform/sheet/SheetDates.h"
#include "platform/sheet/SheetReader.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace orl;

// QTest::addColumn and QFETCH carry values in a QVariant, so the enum has to be a known metatype
// before formatCodesOfAnyShape_data uses it as a column. The macro specialises a Qt template and
// therefore stands at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(orl::SheetFormatKind)

namespace {

using test::writeZip;

// A workbook as another spreadsheet program writes it: shared strings with
// rich-text runs and phonetic runs, an inline string, a cell without a
// reference, a date-styled number, a boolean, a formula text and a second
// sheet.
bool writeHandMadeXlsx(const QString& path)
{
    // Leads from the package to the workbook part. Together with the workbook's own relationships
    // below, it makes a chain of targets from the package down to the sheets, as opposed to the
    // shorter packages the other helpers write without any relationship parts.
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"客户\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"第二页\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
        "</workbook>";
    // The part names a.xml, b.xml and strings.xml are not the customary ones, so a reader that
    // guessed names instead of following these targets would find neither the sheets nor the
    // texts. One sheet target is relative to xl/ and the other is absolute with a leading slash;
    // both forms must resolve to xl/worksheets/.
    const QByteArray wbRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/a.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/b.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"strings.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "</Relationships>";
    // Cells refer to these items by position from 0. Item 1 is two runs that must be joined with
    // their blanks kept, \"上海\" and \" 东方 \" giving \"上海 东方 \". Item 2 carries its pronunciation
    // in rPh, which also holds a t element; a reader collecting t elements blindly would return
    // \"张三ZHANGSAN\".
    const QByteArray strings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" uniqueCount=\"3\">"
        "<si><t>客户名称</t></si>"
        "<si><r><rPr><b/></rPr><t>上海</t></r><r><t xml:space=\"preserve\"> 东方 </t></r></si>"
        "<si><t>张三</t><rPh sb=\"0\" eb=\"2\"><t>ZHANGSAN</t></rPh></si>"
        "</sst>";
    // A cell's s attribute counts the xf elements of cellXfs alone. The extra xf in cellStyleXfs
    // is there to catch a reader that counts both lists: style 1 would then land on format 0, and
    // C2 would read as the number 45000 instead of a date.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/m/d h:mm\"/></numFmts>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>"
        "</styleSheet>";
    // The second cell of row 1 has no reference and belongs right after A1, in B1. Row 3 is
    // absent, so row 4 must still land at index 3 and leave index 2 empty. F4 has no value and
    // must not widen the sheet: the test expects five columns, A to E.
    const QByteArray sheetA =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>金额</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>12.5</v></c><c r=\"C2\" s=\"1\"><v>45000</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>2</v></c><c r=\"B4\"><v>3</v></c><c r=\"C4\" s=\"2\"><v>45000.5</v></c>"
        "<c r=\"D4\" t=\"b\"><v>1</v></c><c r=\"E4\" t=\"str\"><f>A4</f><v>张三</v></c><c r=\"F4\"/></row>"
        "</sheetData></worksheet>";
    // Neither the row nor the cell gives its place here, so both have to be counted from the
    // start, which puts the 7 in A1.
    const QByteArray sheetB =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row><c><v>7</v></c></row>"
        "</sheetData></worksheet>";
    return writeZip(path, {{QStringLiteral("_rels/.rels"), rels},
                           {QStringLiteral("xl/workbook.xml"), workbook},
                           {QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels},
                           {QStringLiteral("xl/strings.xml"), strings},
                           {QStringLiteral("xl/styles.xml"), styles},
                           {QStringLiteral("xl/worksheets/a.xml"), sheetA},
                           {QStringLiteral("xl/worksheets/b.xml"), sheetB}});
}

// A small .xls workbook: one sheet named "客户" with a shared-string
// header row, a Chinese text and two numbers.
QByteArray handMadeXls()
{
    // sharedString hands back the index that labelSst stores in a cell, so the texts are
    // registered before the cells that use them. Row 2 gets a number in column 1 and nothing in
    // column 0, which lets readsAnXlsWorkbook check that a gap reads as an invalid value.
    test::XlsWriter w;
    const int name = w.sharedString(QStringLiteral("客户名称"));
    const int amount = w.sharedString(QStringLiteral("金额"));
    const int shop = w.sharedString(QStringLiteral("上海东方"));
    w.addSheet(QStringLiteral("客户"));
    w.labelSst(0, 0, name);
    w.labelSst(0, 1, amount);
    w.labelSst(1, 0, shop);
    w.number(1, 1, 12.5);
    w.number(2, 1, 3);
    return test::XlsWriter::compoundFile(w.workbook());
}

// A workbook whose A1 holds the serial (45000 unless given) in style 1,
// beside the styles part given; in the 1904 date system when asked.
bool writeStyledDate(const QString& path, const QByteArray& styles, const QByteArray& serial = "45000",
                     bool date1904 = false)
{
    // There are no relationship parts and the sheet has no r:id, so the styles and the sheet must
    // be found under their customary names. Style 1 is the second xf of cellXfs, which means the
    // styles passed in need at least two entries there. They are written as given, so a caller can
    // also pass a part that is not well-formed.
    const QByteArray workbook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                QByteArray(date1904 ? "<workbookPr date1904=\"1\"/>" : "") +
                                "<sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>";
    const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                             "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>" + serial + "</v></c></row></sheetData></worksheet>";
    return writeZip(path, {{QStringLiteral("xl/workbook.xml"), workbook},
                           {QStringLiteral("xl/styles.xml"), styles},
                           {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
}

// The number format that once took minutes to classify: n hours in
// brackets, then n closing brackets, all but the first closing nothing.
QString bracketShape(int n)
{
    // The result has 2n + 1 characters: n = 1000 gives 2,001, and n = 32767 gives 65,535, the most
    // a 16-bit length can state. The first closing bracket ends the hours, so the expected kind is
    // an elapsed time whatever n is.
    return QLatin1Char('[') + QString(n, QLatin1Char('h')) + QString(n, QLatin1Char(']'));
}

// A workbook of one sheet whose <sheetData> holds `rows`.
bool writeSheetXml(const QString& path, const QByteArray& rows)
{
    // The rows go in as they are, without escaping, so a test controls the exact XML. The package
    // has neither styles nor shared strings; a cell of type \"s\" therefore refers to a string
    // that cannot exist, which placesOutOfTheSheetAreRefused relies on.
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>";
    const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                             rows + "</sheetData></worksheet>";
    return writeZip(path, {{QStringLiteral("xl/workbook.xml"), workbook}, {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
}

// Replaces a file already there, as WriteOnly truncates. A failed QVERIFY records the failure and
// returns from this helper, not from the test that called it. The data reach the disk when the
// QFile is destroyed at the end, so the caller can open the path straight away.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// Holds the one environment the tests share. Its database, folder and prompt outlive a single
// test, so a test sets up the table or file it needs instead of counting on an earlier one, and
// the prompt's record is emptied before each run.
class TstSheet : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> env;

    // Gives a path in the environment's folder. That folder lives as long as the environment, so
    // the rows of a data-driven test that use the same name write over one another's file.
    QString out(const QString& name) const { return env->path(name); }

    // Opening the file fails with a message that holds `error`.
    static void refuses(const QString& file, const QString& error)
    {
        // Checks a part of the message and not the whole, so callers pass just the piece that
        // identifies the fault. On a mismatch the full message is printed. It is used as the last
        // step of a test, because a failure here returns from this helper alone.
        SheetReader r;
        QString why;
        QVERIFY(!r.open(file, &why));
        QVERIFY2(why.contains(error), qPrintable(why));
    }

    // A customer list as the customer window shows it.
    void fillCustomers(int n)
    {
        // The table is dropped and made anew so that tests can ask for different sizes. Dropping
        // it also forgets SQLite's AUTOINCREMENT counter, so 序号 starts at 1 again and equals i in
        // the loop below; exportHasNoRowLimit depends on the first customer having the key 1.
        Database& db = env->db();
        db.run(QStringLiteral("DROP TABLE IF EXISTS T_导出测试"));
        db.run(QStringLiteral("CREATE TABLE T_导出测试 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "客户名称 TEXT COLLATE NOCASE, 电话 TEXT COLLATE NOCASE, 金额 REAL, 数量 INTEGER)"));
        // One transaction covers the whole fill. Without it each INSERT would be a transaction of
        // its own, which would make the 40,000 rows of exportHasNoRowLimit very slow.
        Transaction tx(db);
        // Values follow from i so that tests can compute them. Customer 3 has the phone \"021003\"
        // and the amount 3.3456; customer 2 has no amount. The leading zero of the phone and the
        // quote in the name are there to show that texts are neither turned into numbers nor
        // broken on the way through SQL.
        for (int i = 1; i <= n; ++i)
            db.exec(QStringLiteral("INSERT INTO T_导出测试 (客户名称, 电话, 金额, 数量) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("客户'%1号").arg(i), QStringLiteral("0%1").arg(21000 + i),
                     i == 2 ? QVariant() : QVariant(i + 0.3456), i});
        tx.commit();
    }

    void bindCustomers(ListGrid& grid)
    {
        // The descending order puts customer n first. Sheet row 0 is the header, so sheet row r
        // holds customer n + 1 - r: with three customers, row 1 is customer 3 and row 3 is
        // customer 1.
        QVERIFY(grid.bind(env->db(), QStringLiteral("SELECT 序号, 客户名称, 电话, 金额, 数量 FROM T_导出测试 ORDER BY 序号 DESC")));
    }

private slots:
    // QtTest calls this once before the first test and cleanupTestCase once after the last, so
    // building the environment is paid for a single time.
    void initTestCase() { env = std::make_unique<test::TestEnv>(); }
    void cleanupTestCase() { env.reset(); }
    // Runs before each test function and again before each of its data rows. Without it the
    // indexes into prompt.shown used below would count dialogs of earlier runs as well.
    void init() { env->prompt.clear(); }

    void writtenTableReadsBack()
    {
        SheetTable t;
        // The cells cover the kinds that can go wrong: a text, a fraction, an int, a negative
        // number, blanks at both ends of a text, and an invalid QVariant in the last column as
        // well as in the first.
        t.header = {QStringLiteral("客户名称"), QStringLiteral("金额"), QStringLiteral("备注")};
        t.rows = {{QStringLiteral("上海东方"), 12.5, QStringLiteral("甲")},
                  {QStringLiteral("北京"), 3, QVariant()},
                  {QVariant(), -0.25, QStringLiteral("  空格  ")}};
        const QString file = out(QStringLiteral("表.xlsx"));
        QString error;
        QVERIFY2(writeSheet(file, t, &error), qPrintable(error));

        SheetReader r;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QCOMPARE(r.sheetNames(), QStringList{QStringLiteral("sheet1")});
        QCOMPARE(r.currentSheet(), 0);
        QCOMPARE(r.rowCount(), 4);
        QCOMPARE(r.columnCount(), 3);
        QCOMPARE(r.text(0, 0), QStringLiteral("客户名称"));
        QCOMPARE(r.text(0, 2), QStringLiteral("备注"));
        QCOMPARE(r.text(1, 0), QStringLiteral("上海东方"));
        // Numbers come back as doubles whatever went in. The int 3 of the second row shows up as
        // the text \"3\", without a decimal point.
        QCOMPARE(r.value(1, 1).typeId(), int(QMetaType::Double));
        QCOMPARE(r.value(1, 1).toDouble(), 12.5);
        QCOMPARE(r.text(2, 1), QStringLiteral("3"));
        QVERIFY(!r.value(2, 2).isValid());
        QVERIFY(!r.value(3, 0).isValid());
        QCOMPARE(r.value(3, 1).toDouble(), -0.25);
        QCOMPARE(r.text(3, 2), QStringLiteral("  空格  "));
        // Four rows of three columns make 12 places; the two invalid values, 备注 of 北京 and 客户名称 of
        // the last row, take none, which leaves 10.
        QCOMPARE(r.cells()->size(), 10);   // the empty cells are not kept
    }

    void headerOnlyForAnEmptyList()
    {
        SheetTable t;
        t.header = {QStringLiteral("A"), QStringLiteral("B")};
        const QString file = out(QStringLiteral("空.xlsx"));
        QVERIFY(writeSheet(file, t));
        SheetReader r;
        // Both calls also work without a place for the message, since the error argument can be
        // left out. An empty list still gives a file that opens, with the header as its one row.
        QVERIFY(r.open(file));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(0, 1), QStringLiteral("B"));
    }

    void exportOfAListGrid()
    {
        fillCustomers(3);
        ListGrid grid;
        // The format and the hidden column are set by name and before the query is bound, so they
        // must take hold once the columns arrive. Both change the export: the format decides how
        // the amount is rounded, and hiding 序号 moves each following column one place to the left.
        grid.gridModel()->setColumnFormat(QStringLiteral("金额"), QStringLiteral("#0.00"));
        grid.gridModel()->setColumnHidden(QStringLiteral("序号"), true);
        bindCustomers(grid);
        const QString file = out(QStringLiteral("客户资料列表.xlsx"));
        // The export opens its dialogs inside the call below and returns after they are answered,
        // so the file name has to be waiting in the prompt beforehand.
        env->prompt.answerFile(file);
        QCOMPARE(exportGridToExcel(grid, QStringLiteral("客户资料列表.xls"), QStringLiteral("KeHu")),
                 ExportResult::Written);

        // The save dialog proposed the .xlsx name; the success message followed.
        QCOMPARE(env->prompt.shown.size(), 2);
        // The dialogs are recorded in the order they were shown: index 0 is the save dialog, index
        // 1 the message at the end. The size check above guards these accesses.
        QCOMPARE(env->prompt.shown.at(0).kind, QStringLiteral("save"));
        QCOMPARE(env->prompt.shown.at(0).title, QStringLiteral("另存为EXCEL电子表格"));
        QCOMPARE(env->prompt.shown.at(1).text, exportDoneText(file));
        QCOMPARE(env->prompt.shown.at(1).title, QStringLiteral("成功"));

        SheetReader r;
        QString error;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QCOMPARE(r.sheetNames(), QStringList{QStringLiteral("sheet1")});
        QCOMPARE(r.rowCount(), 4);
        QCOMPARE(r.columnCount(), 4);   // the hidden key is not written
        QCOMPARE(r.text(0, 0), QStringLiteral("客户名称"));
        QCOMPARE(r.text(0, 3), QStringLiteral("数量"));
        // Rows in list order (newest first here).
        QCOMPARE(r.text(1, 0), QStringLiteral("客户'3号"));
        // The last of the three rows is the first customer entered, which shows that the order of
        // the query and not that of the table decides.
        QCOMPARE(r.text(3, 0), QStringLiteral("客户'1号"));
        // A phone number kept as text stays text, leading zero included.
        QCOMPARE(r.value(1, 1).typeId(), int(QMetaType::QString));
        QCOMPARE(r.text(1, 1), QStringLiteral("021003"));
        // The amount as the list shows it, as a number.
        QCOMPARE(r.value(1, 2).typeId(), int(QMetaType::Double));
        // Customer 3 has 3.3456 in the database. The column format #0.00 shows 3.35, and the sheet
        // gets that rounded value as a number, not the stored one and not a text.
        QCOMPARE(r.value(1, 2).toDouble(), 3.35);
        QVERIFY(!r.value(2, 2).isValid());   // empty amount stays empty
        QCOMPARE(r.value(3, 3).toDouble(), 1.0);
    }

    void exportHasNoRowLimit()
    {
        const int n = 40000;   // beyond the old 16-bit counters
        fillCustomers(n);
        ListGrid grid;
        bindCustomers(grid);
        // Guards the test itself. If the grid held all the rows after binding, the export would
        // never have to fetch the rest, and the checks below would no longer prove that it does.
        QVERIFY(grid.rowCount() < n);   // not read whole before the export
        const QString file = out(QStringLiteral("大.xlsx"));
        env->prompt.answerFile(file);
        QCOMPARE(exportGridToExcel(grid, QStringLiteral("大.xls"), QStringLiteral("KeHu")), ExportResult::Written);
        SheetReader r;
        QVERIFY(r.open(file));
        // n rows and the header. The key column is visible here, so the last sheet row, n, starts
        // with key 1, and the name of the newest customer stands in column 1 of row 1. Checking
        // both ends shows that rows were neither cut off nor wrapped round.
        QCOMPARE(r.rowCount(), n + 1);
        QCOMPARE(r.text(n, 0), QStringLiteral("1"));
        QCOMPARE(r.text(1, 1), QStringLiteral("客户'%1号").arg(n));
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<QString>("answer");
        // An empty answer stands for a closed dialog. The second row gives a bare file name
        // without a folder, the form of the proposal itself, and this too must count as a cancel,
        // not as a request to write into the current directory.
        QTest::newRow("cancelled") << QString();
        QTest::newRow("proposal handed back") << QStringLiteral("客户资料列表.xlsx");
    }

    void cancelWritesNothing()
    {
        QFETCH(QString, answer);
        fillCustomers(2);
        ListGrid grid;
        bindCustomers(grid);
        // Listed after the table is filled and the grid is bound, so that a difference afterwards
        // can come from the export alone.
        const QStringList before = QDir(env->folder()).entryList(QDir::Files);
        env->prompt.answerFile(answer);
        QCOMPARE(exportGridToExcel(grid, QStringLiteral("客户资料列表.xls"), QStringLiteral("KeHu")),
                 ExportResult::Cancelled);
        QCOMPARE(env->prompt.shown.size(), 1);   // the dialog only
        QCOMPARE(QDir(env->folder()).entryList(QDir::Files), before);
        // A bare name would resolve against the process's current directory, which need not be the
        // folder listed above, so that place is checked separately.
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("客户资料列表.xlsx"))));
    }

    void unwritableTargetReportsAnError_data()
    {
        QTest::addColumn<QString>("target");
        // The first target cannot be written because its folder does not exist, the second because
        // a folder already has that name. The second can go wrong later in the export, when the
        // finished file is to take its place, which is where a temporary file could be left
        // behind.
        QTest::newRow("missing folder") << QStringLiteral("没有的文件夹/客户.xlsx");
        QTest::newRow("a folder") << QStringLiteral("文件夹.xlsx");
    }

    void unwritableTargetReportsAnError()
    {
        QFETCH(QString, target);
        // Makes the folder that the second target collides with. For the first target it is merely
        // an extra folder, and mkpath also succeeds when the folder exists, so running it for both
        // rows does no harm.
        QDir(env->folder()).mkpath(QStringLiteral("文件夹.xlsx"));
        fillCustomers(2);
        ListGrid grid;
        bindCustomers(grid);
        env->prompt.answerFile(out(target));
        QCOMPARE(exportGridToExcel(grid, QStringLiteral("客户资料列表.xls"), QStringLiteral("KeHu")),
                 ExportResult::Failed);
        // The save dialog and then one error message, with no success message after it. The form
        // name KeHu in the text comes from the third argument of the export call.
        QCOMPARE(env->prompt.shown.size(), 2);
        const auto& shown = env->prompt.shown.at(1);
        QVERIFY2(shown.text.startsWith(QStringLiteral("出错:KeHu.frm，过程：exportEXCEL,")), qPrintable(shown.text));
        QCOMPARE(shown.title, QStringLiteral("提示"));
        QCOMPARE(shown.icon, Prompt::Critical);
        QVERIFY(!env->prompt.texts().contains(exportDoneText(out(target))));
        // The temporary files begin with a dot, so without QDir::Hidden the listing would be empty
        // even if one had been left behind.
        QVERIFY(QDir(env->folder()).entryList({QStringLiteral(".~export*")}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // The workbook is written under the name of its format, whatever was
    // typed, and the message names the file written. A file of that name
    // that the dialog did not ask about is replaced only when the user says
    // so; the file of the typed name is never touched.
    void writtenUnderTheNameOfItsFormat_data()
    {
        // In the rows below, answer is -1 when no question may be asked; otherwise it is the reply
        // given to the question. The plain string literals are taken as UTF-8 when they are put
        // into the QString columns.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("existing");   // a file of the written name is there before
        QTest::addColumn<int>("answer");      // to the question about it, if asked
        // The file exists but no question is expected: the name typed is the name written, so the
        // save dialog has already dealt with it. The last two rows differ in that .xls becomes
        // .xlsx, a name the dialog never saw, and there the export itself has to ask.
        QTest::newRow("an .xlsx name is kept, and replaced") << "旧文件.xlsx" << "旧文件.xlsx" << true << -1;
        QTest::newRow("no extension") << "无扩展名" << "无扩展名.xlsx" << false << -1;
        QTest::newRow(".xls") << "客户.xls" << "客户.xlsx" << false << -1;
        QTest::newRow(".XLS") << "客户.XLS" << "客户.xlsx" << false << -1;
        // A foreign extension is kept as part of the name and .xlsx is added after it, while .xls
        // in either case is replaced. In the next row the dot at the end is used up, giving
        // 报表.xlsx and not 报表..xlsx.
        QTest::newRow("another extension") << "报表.csv" << "报表.csv.xlsx" << false << -1;
        QTest::newRow("a dot at the end") << "报表." << "报表.xlsx" << false << -1;
        QTest::newRow(".xls beside an .xlsx, replaced") << "客户.xls" << "客户.xlsx" << true << int(Prompt::AnswerYes);
        QTest::newRow(".xls beside an .xlsx, kept") << "客户.xls" << "客户.xlsx" << true << int(Prompt::AnswerNo);
    }

    void writtenUnderTheNameOfItsFormat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        // A folder of its own for each row lets the test count the files at the end and keeps a
        // 客户.xlsx of one row from triggering the question in the next.
        QTemporaryDir dir;
        const QString typedPath = dir.filePath(typed);
        const QString writtenPath = dir.filePath(written);
        // Puts known bytes under the typed name so that a change to that file can be noticed
        // later. When the typed and written names are equal there is no such bystander, and only
        // the file planted through existing is there.
        if (typedPath != writtenPath)
            writeFile(typedPath, "a file of the typed name");
        if (existing)
            writeFile(writtenPath, "an earlier file");
        SheetTable t;
        t.header = {QStringLiteral("新")};
        env->prompt.answerFile(typedPath);
        // The reply is queued after the file name, in the order the dialogs come, and only where a
        // question is expected, so the script holds no reply that is left unused.
        if (answer >= 0)
            env->prompt.answer(Prompt::Answer(answer));
        const ExportResult result = exportToExcel(t, QStringLiteral("x.xls"), QStringLiteral("KeHu"));

        if (typedPath != writtenPath) {
            QFile f(typedPath);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("a file of the typed name"));
        }
        // Filters by kind and by buttons: the save dialog is no \"message\", and the final success
        // message is not a yes/no one. What remains is compared as a list, so a question asked
        // twice would fail as well as a missing one.
        QStringList asked;   // the questions, the save dialog left out
        for (const ScriptedPrompt::Shown& shown : env->prompt.shown) {
            if (shown.kind == QLatin1String("message") && shown.buttons == Prompt::YesNo)
                asked << shown.text;
        }
        if (answer >= 0) {
            QCOMPARE(asked, QStringList{QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(writtenPath))});
        } else {
            QCOMPARE(asked, QStringList());
        }
        // After a No the export ends as cancelled, without a further message, and the earlier file
        // keeps its bytes. The test returns here because the checks below open the written file as
        // a workbook, which this one is not.
        if (answer == Prompt::AnswerNo) {
            QCOMPARE(result, ExportResult::Cancelled);
            QCOMPARE(env->prompt.shown.size(), 2);   // the dialog and the question
            QFile f(writtenPath);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("an earlier file"));
            return;
        }
        QCOMPARE(result, ExportResult::Written);
        QCOMPARE(env->prompt.last()->text, QStringLiteral("操作成功！\r\n文件已保存为：") + QDir::toNativeSeparators(writtenPath));
        QCOMPARE(env->prompt.last()->title, QStringLiteral("成功"));
        SheetReader r;
        QString error;
        QVERIFY2(r.open(writtenPath, &error), qPrintable(error));
        QCOMPARE(r.text(0, 0), QStringLiteral("新"));
        // With differing names there are two files, the bystander and the workbook; with equal
        // names just the workbook. Hidden files are counted too, so a leftover temporary file
        // would raise the number.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), typedPath != writtenPath ? 2 : 1);
        // Does not depend on the data row. It shows that brackets in a name are left alone and
        // just the ending changes.
        QCOMPARE(xlsxName(QStringLiteral("按客户(统计).xls")), QStringLiteral("按客户(统计).xlsx"));
    }

    // A kill during an export leaves its hidden file; the next export into
    // that folder removes those of earlier runs, and only those: not one
    // another copy of the program is writing (locked), not one changed
    // since the export began, not other names.
    void staleExportFilesOfEarlierRunsGo()
    {
        QTemporaryDir dir;
        // The time is set after the content is written, since writing would move it back to the
        // present. A positive age lies in the past, a negative one in the future: -3600 gives a
        // file changed an hour from now, thus after the start of the export.
        const auto put = [&](const QString& name, int ageSeconds) {
            const QString path = dir.filePath(name);
            writeFile(path, "partial");
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        };
        // Of the five files this one alone meets each condition for removal: the leading dot, six
        // characters after the dash, old enough and not locked. Each of the others misses exactly
        // one: a lock, the age, the length of the name, or the dot.
        put(QStringLiteral(".~export-a1B2c3.xlsx"), 3600);
        put(QStringLiteral(".~export-d4E5f6.xlsx"), 3600);   // another copy is writing it
        put(QStringLiteral(".~export-g7H8i9.xlsx"), -3600);  // changed after the export began
        put(QStringLiteral(".~export-toolong.xlsx"), 3600);
        put(QStringLiteral("~export-j1K2l3.xlsx"), 3600);
        // flock ties a lock to the open file description, so this descriptor conflicts with one
        // the export opens on the same file even though both are in the same process. It has to
        // stay open until writeSheet has returned, because closing it would drop the lock. LOCK_NB
        // makes a conflict here fail at once and not hang the test.
        const int held = ::open(QFile::encodeName(dir.filePath(QStringLiteral(".~export-d4E5f6.xlsx"))).constData(),
                                O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        // A lock of another open file description, as another copy of the
        // program holds it.
        SheetTable t;
        t.header = {QStringLiteral("新")};
        QVERIFY(writeSheet(dir.filePath(QStringLiteral("导出.xlsx")), t));
        ::close(held);
        // Listed by name with hidden files included. Just the file ending in a1B2c3 is gone and
        // the new workbook has been added; a stale file too many or too few breaks the comparison.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral(".~export-d4E5f6.xlsx"), QStringLiteral(".~export-g7H8i9.xlsx"),
                              QStringLiteral(".~export-toolong.xlsx"), QStringLiteral("~export-j1K2l3.xlsx"),
                              QStringLiteral("导出.xlsx")}));
        // A file first made as a temporary one may carry narrower permissions than an ordinary new
        // file. The finished export must end with those newFilePermissions() gives, or other users
        // of a shared folder could be shut out.
        QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("导出.xlsx"))), newFilePermissions());
    }

    void readsAWorkbookOfAnotherProgram()
    {
        const QString file = out(QStringLiteral("手工.xlsx"));
        QVERIFY(writeHandMadeXlsx(file));
        SheetReader r;
        QString error;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QCOMPARE(r.sheetNames(), (QStringList{QStringLiteral("客户"), QStringLiteral("第二页")}));
        QCOMPARE(r.currentSheet(), 0);
        QCOMPARE(r.rowCount(), 4);
        // A to E. The empty F4 in the file does not count as a column.
        QCOMPARE(r.columnCount(), 5);
        QCOMPARE(r.text(0, 0), QStringLiteral("客户名称"));
        QCOMPARE(r.text(0, 1), QStringLiteral("金额"));               // inline string, no reference
        QCOMPARE(r.text(1, 0), QStringLiteral("上海 东方 "));          // rich-text runs joined
        QCOMPARE(r.text(3, 0), QStringLiteral("张三"));                // phonetic run left out
        QCOMPARE(r.value(1, 1).toDouble(), 12.5);
        // The serial 45000 counts days in the 1900 system and is 2023-03-15. The same serial with
        // .5 added is noon of that day, which is why C4 shows a time while C2, a whole number,
        // shows none.
        QCOMPARE(r.text(1, 2), QStringLiteral("2023-03-15"));          // date style
        QCOMPARE(r.text(3, 2), QStringLiteral("2023-03-15 12:00:00"));
        QCOMPARE(r.text(3, 3), QStringLiteral("TRUE"));
        QCOMPARE(r.text(3, 4), QStringLiteral("张三"));                // formula result
        QVERIFY(!r.value(2, 0).isValid());                             // the missing row 3
        // Selecting a sheet replaces the cells the reader shows, so the row count drops from 4 to
        // 1. An index past the two sheets is refused with a message and does not fall back to
        // another sheet.
        QVERIFY(r.selectSheet(QStringLiteral("第二页")));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(0, 0), QStringLiteral("7"));
        QVERIFY(!r.selectSheet(5, &error));
        QVERIFY(!error.isEmpty());
    }

    void readsAnXlsWorkbook()
    {
        // This file has the old binary format. The values match those of a modern workbook on
        // reading, including the missing cell at row 2, column 0, so callers need not know which
        // format was opened.
        const QString file = out(QStringLiteral("旧格式.xls"));
        writeFile(file, handMadeXls());
        SheetReader r;
        QString error;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QCOMPARE(r.sheetNames(), QStringList{QStringLiteral("客户")});
        QCOMPARE(r.rowCount(), 3);
        QCOMPARE(r.columnCount(), 2);
        QCOMPARE(r.text(0, 0), QStringLiteral("客户名称"));
        QCOMPARE(r.text(0, 1), QStringLiteral("金额"));
        QCOMPARE(r.text(1, 0), QStringLiteral("上海东方"));
        QCOMPARE(r.value(1, 1).toDouble(), 12.5);
        QCOMPARE(r.text(2, 1), QStringLiteral("3"));
        QVERIFY(!r.value(2, 0).isValid());
    }

    void escapesRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("tab") << QStringLiteral("规格\tM6");
        QTest::newRow("CR LF") << QStringLiteral("第一行\r\n第二行");
        // An XML parser turns a bare CR, and a CR LF pair, into LF. The CR therefore survives only
        // if the writer stores it as an escape, _x000D_.
        QTest::newRow("lone CR") << QStringLiteral("a\rb");
        QTest::newRow("LF at the ends") << QStringLiteral("\n中间\n");
        // XML 1.0 does not allow these characters even as character references, so the _xHHHH_
        // form is the one way to keep them in the file.
        QTest::newRow("control characters") << QStringLiteral("x\x01y\x1Fz\x0B");
        QTest::newRow("only a tab") << QStringLiteral("\t");
        // Text that merely looks like an escape must not be decoded on reading. The writer has to
        // escape its first underscore: _x000D_ is stored as _x005F_x000D_, whose leading part
        // reads back as an underscore, and the rest then follows unchanged.
        QTest::newRow("escape as text") << QStringLiteral("_x000D_");
        QTest::newRow("escaped underscore as text") << QStringLiteral("a_x005F_b");
        // _x0041_ is a full escape and would turn into the letter A if stored as it stands, giving
        // AAB; _x00zz_ has no four hex digits and is plain text. In the next row the first pieces
        // are too short or lack an underscore, whereas the last one does hold a full escape
        // between extra underscores.
        QTest::newRow("escape inside a word") << QStringLiteral("A_x0041_B_x00zz_");
        QTest::newRow("near misses") << QStringLiteral("_x12_ _x1234 x1234_ __x0041__");
    }

    // Export, then import: the text comes back exactly.
    void escapesRoundTrip()
    {
        QFETCH(QString, text);
        SheetTable t;
        t.header = {QStringLiteral("备注")};
        t.rows = {{text}};
        const QString file = out(QStringLiteral("转义.xlsx"));
        QString error;
        QVERIFY2(writeSheet(file, t, &error), qPrintable(error));
        SheetReader r;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QCOMPARE(r.text(1, 0), text);
    }

    // What another program writes: escapes in shared and inline strings
    // and in a formula's text result.
    void escapesOfAnotherProgramAreDecoded()
    {
        const QString file = out(QStringLiteral("转义2.xlsx"));
        // A1 mixes an escaped CR with a real line feed. B1 shows that decoding is a single pass:
        // _x0009_ becomes a tab, x stays, _x005F_ becomes an underscore, and the x0041_ after it
        // is left alone. A second pass would see _x0041_ in the result and wrongly make it an A.
        QVERIFY(writeSheetXml(file, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a_x000D_\nb</t></is></c>"
                                    "<c r=\"B1\" t=\"str\"><f>A1</f><v>_x0009_x_x005F_x0041_</v></c></row>"));
        SheetReader r;
        QString error;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QCOMPARE(r.text(0, 0), QStringLiteral("a\r\nb"));
        QCOMPARE(r.text(0, 1), QStringLiteral("\tx_x0041_"));
    }

    // A text longer than a cell holds stops the export before anything is
    // written: the file there stays as it was, no temporary file is left.
    void tooLongCellStopsTheExport()
    {
        const QString file = out(QStringLiteral("长文本.xlsx"));
        writeFile(file, "the old export");
        SheetTable t;
        t.header = {QStringLiteral("名称"), QStringLiteral("备注")};
        // The limit is 32,767 characters. The first row sits exactly on it and the third is one
        // over, so the fault comes last, and rows in front of it must not have been written to the
        // target by then. The third uses a Chinese character, which takes three bytes in UTF-8, to
        // show that characters are counted and not bytes.
        t.rows = {{QStringLiteral("甲"), QString(32767, QLatin1Char('x'))},
                  {QStringLiteral("乙"), QStringLiteral("短")},
                  {QStringLiteral("丙"), QString(32768, QChar(0x4E2D))}};
        env->prompt.answerFile(file);
        QCOMPARE(exportToExcel(t, QStringLiteral("x.xls"), QStringLiteral("KeHu")), ExportResult::Failed);
        // value(1) returns an empty entry if the message never came, so the check below fails with
        // a report instead of a crash. The message says row 3 because it counts the rows of the
        // table without the header.
        const QString shown = env->prompt.shown.value(1).text;
        QVERIFY2(shown.startsWith(QStringLiteral("出错:KeHu.frm，过程：exportEXCEL,第3行“备注”列的内容有32768个字符")),
                 qPrintable(shown));
        QVERIFY(!env->prompt.texts().contains(exportDoneText(file)));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the old export"));
        QVERIFY(QDir(env->folder()).entryList({QStringLiteral(".~export*")}, QDir::Files | QDir::Hidden).isEmpty());

        // At the limit it is written whole.
        t.rows.removeLast();
        QString error;
        QVERIFY2(writeSheet(file, t, &error), qPrintable(error));
        SheetReader r;
        QVERIFY(r.open(file));
        QCOMPARE(r.text(1, 1).size(), 32767);
    }

    void placesOutOfTheSheetAreRefused_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("error");   // empty: read
        const QString range = QStringLiteral("超出EXCEL的行列范围");
        // The last place of a sheet is column XFD, the 16,384th, in row 1,048,576. It must be
        // read, while the rows below that go one column or one row further must be refused.
        QTest::newRow("last cell") << QByteArray("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>") << QString();
        // The reference also wins over the count of rows: the row element has no number and would
        // be the first, yet the cell says row 2.
        QTest::newRow("lower case ref") << QByteArray("<row><c r=\"b2\"><v>1</v></c></row>") << QString();
        QTest::newRow("column past XFD") << QByteArray("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>") << range;
        QTest::newRow("row past the last") << QByteArray("<row><c r=\"A1048577\"><v>1</v></c></row>") << range;
        QTest::newRow("row 0") << QByteArray("<row><c r=\"A0\"><v>1</v></c></row>") << range;
        QTest::newRow("digits first") << QByteArray("<row><c r=\"1A\"><v>1</v></c></row>") << range;
        QTest::newRow("four letters") << QByteArray("<row><c r=\"AAAA1\"><v>1</v></c></row>") << range;
        // The number does not fit even a signed 64-bit integer, and the next row does the same
        // with letters. A parser that let either wrap round could end up at a place inside the
        // sheet and accept the cell.
        QTest::newRow("huge row number") << QByteArray("<row><c r=\"A99999999999999999999\"><v>1</v></c></row>") << range;
        QTest::newRow("huge column") << QByteArray("<row><c r=\"ZZZZZZZZZZZZZZ1\"><v>1</v></c></row>") << range;
        QTest::newRow("row element past the last") << QByteArray("<row r=\"1048577\"><c><v>1</v></c></row>") << range;
        QTest::newRow("negative row") << QByteArray("<row r=\"-5\"><c><v>1</v></c></row>") << range;
        // 4294967297 is 2 to the power of 32, plus 1. Cut to 32 bits it would be row 1, a valid
        // place, so the limit has to be tested before any narrowing.
        QTest::newRow("row element overflows") << QByteArray("<row r=\"4294967297\"><c><v>1</v></c></row>") << range;
        // The second cell has no reference and takes the place after its neighbour, which would be
        // column 16,385. Counted places need the same limit as written ones.
        QTest::newRow("cells without place past XFD")
            << QByteArray("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>") << range;
        // writeSheetXml writes no shared strings, so index 7 has nothing to point to. The message
        // must name the cell in both ways, by row and column and as B3, and not report the range.
        QTest::newRow("missing shared string")
            << QByteArray("<row r=\"3\"><c r=\"B3\" t=\"s\"><v>7</v></c></row>") << QStringLiteral("第3行第2列（B3）的单元格无法读取");
    }

    void placesOutOfTheSheetAreRefused()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, error);
        const QString file = out(QStringLiteral("范围.xlsx"));
        QVERIFY(writeSheetXml(file, rows));
        SheetReader r;
        QString why;
        const bool ok = r.open(file, &why);
        if (error.isEmpty()) {
            QVERIFY2(ok, qPrintable(why));
            // The accepted cases hold one cell, and the reader keeps that one and no fillers for
            // the empty places before it.
            QCOMPARE(r.cells()->size(), 1);
        } else {
            QVERIFY(!ok);
            QVERIFY2(why.contains(error), qPrintable(why));
        }
    }

    // Every record kind that holds a value, on the second sheet; the shared
    // strings (a rich one among them) split over a CONTINUE record.
    void legacyWorkbookRecords()
    {
        test::XlsWriter w;
        const int plain = w.sharedString(QStringLiteral("上海东方五金"));
        const int rich = w.sharedString(QStringLiteral("铜芯电线 BV2.5"), true);
        const int after = w.sharedString(QStringLiteral("split 之后"));
        // The sum is 17 bytes: 8 for the two counts at the head of the table, 2 for the length of
        // the text, 1 for its flags, and 6 for three characters of two bytes. The cut thus falls
        // after 上海东, and the rest of the text has to be picked up in the CONTINUE record.
        w.setSstSplit(8 + 2 + 1 + 6);   // three characters into the first text
        // A cover sheet comes first so that the data are reached through selectSheet and not by
        // the open, which shows sheet 0.
        w.addSheet(QStringLiteral("封面"));
        w.label(0, 0, QStringLiteral("封面"));
        w.addSheet(QStringLiteral("数据"));
        w.labelSst(0, 0, plain);
        w.labelSst(0, 1, rich);
        w.labelSst(0, 2, after);
        w.rstring(1, 0, QStringLiteral("不锈钢 M6 螺丝"));
        w.label(1, 1, QStringLiteral("普通文本"));
        w.number(1, 2, 0.35);
        w.rk(1, 3, 1234);                   // 12.34
        // One record fills neighbouring cells from column 0 on: 7, -3 and 100000 go to columns 0,
        // 1 and 2 of row 2. The single rk above stores hundredths instead, so its 1234 reads as
        // 12.34.
        w.mulRk(2, 0, {7, -3, 100000});
        w.formulaNumber(3, 0, 2.85);
        w.formulaText(3, 1, QStringLiteral("T-01/100米"));
        w.formulaBool(3, 2, true);
        w.formulaError(3, 3, 0x07);
        // The same record kind holds booleans and error codes, told apart by the last argument. 0
        // therefore reads as FALSE here and 0x2A as #N/A in the next line.
        w.boolErr(4, 0, 0, false);
        w.boolErr(4, 1, 0x2A, true);
        w.number(5, 0, 45000, 1);          // date-formatted
        const QString file = out(QStringLiteral("记录.xls"));
        QVERIFY(w.write(file));

        SheetReader r;
        QString error;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QCOMPARE(r.sheetNames(), (QStringList{QStringLiteral("封面"), QStringLiteral("数据")}));
        QCOMPARE(r.text(0, 0), QStringLiteral("封面"));
        QVERIFY2(r.selectSheet(1, &error), qPrintable(error));
        const QStringList expected = {
            "0,0 上海东方五金", "0,1 铜芯电线 BV2.5", "0,2 split 之后", "1,0 不锈钢 M6 螺丝", "1,1 普通文本",
            "1,2 0.35", "1,3 12.34", "2,0 7", "2,1 -3", "2,2 100000", "3,0 2.85", "3,1 T-01/100米",
            "3,2 TRUE", "3,3 #DIV/0!", "4,0 FALSE", "4,1 #N/A", "5,0 2023-03-15"};
        QStringList got;
        // Walks the kept cells by index, so the comparison covers their order, row by row and from
        // left to right, as well as their places and texts. A cell that was lost, doubled or moved
        // shows up as a difference in the list.
        const auto cells = r.cells();
        for (qsizetype i = 0; i < cells->size(); ++i)
            got << QStringLiteral("%1,%2 %3").arg(cells->cellRow(i)).arg(cells->cellColumn(i)).arg(sheetCellText(cells->cellValue(i)));
        QCOMPARE(got, expected);
        // The texts above could hide a tiny error in the number, so two values are also compared
        // as doubles: a formula result and the one stored in hundredths.
        QCOMPARE(r.value(3, 0).toDouble(), 2.85);
        QCOMPARE(r.value(1, 3).toDouble(), 12.34);
    }

    void unreadableLegacyCellIsNamed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("formula text without its STRING") << 0 << QStringLiteral("第3行第2列（B3）的单元格无法读取");
        QTest::newRow("shared string that is not there") << 1 << QStringLiteral("第3行第2列（B3）的单元格无法读取");
        QTest::newRow("number record cut short") << 2 << QStringLiteral("第3行第2列（B3）的单元格无法读取");
        QTest::newRow("label cut short") << 3 << QStringLiteral("第3行第2列（B3）的单元格无法读取");
    }

    void unreadableLegacyCellIsNamed()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        test::XlsWriter w;
        w.sharedString(QStringLiteral("甲"));
        w.addSheet(QStringLiteral("S"));
        // A sound cell in A1 shows that the open fails because of B3 and not because the workbook
        // as a whole cannot be read.
        w.labelSst(0, 0, 0);
        QByteArray head;
        // The start of a cell record: row 2 and column 1, each in two bytes with the low byte
        // first, and two zero bytes. Cases 2 and 3 put it in front of a body that ends too early,
        // so the reader knows which cell it is in when the data run out and can name B3.
        head.append(char(2)).append(char(0)).append(char(1)).append(char(0)).append(char(0)).append(char(0));
        // Case 0 leaves out the record with the formula's text and puts another cell straight
        // after it, so the reader meets a number where the text should be. Case 1 asks for string
        // 5 of a table that has one. Case 2 gives four bytes where a double needs eight. Case 3
        // passes the length explicitly because the literal contains zero bytes.
        switch (kind) {
        case 0: w.formulaText(2, 1, QStringLiteral("丢失"), false); w.number(2, 2, 1); break;
        case 1: w.labelSst(2, 1, 5); break;
        case 2: w.raw(0x0203, head + QByteArray(4, '\0')); break;
        case 3: w.raw(0x0204, head + QByteArray("\x09\x00\x01\x41\x00", 5)); break;
        }
        const QString file = out(QStringLiteral("坏单元格.xls"));
        QVERIFY(w.write(file));
        refuses(file, error);
    }

    // Excel 95 texts and sheet names in the workbook's code page, given
    // here as that code page's bytes.
    void biff5TextsInTheirCodePage_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The same byte means different letters in different code pages, so each row pairs bytes
        // with the text they give in one of them. The pages cover single-byte sets as well as the
        // double-byte Chinese ones, where two bytes make a character.
        QTest::newRow("cp1252") << 1252 << QByteArray("\x80 \x93quoted\x94 \x96 dash")
                                << QStringLiteral("€ “quoted” – dash");
        QTest::newRow("cp950") << 950 << QByteArray("\xBB\x4F\xA5\x5F\xA5\xAB\xAB\x48\xB8\x71\xB0\xCF")
                               << QStringLiteral("臺北市信義區");
        QTest::newRow("cp1251") << 1251 << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << QStringLiteral("Привет");
        QTest::newRow("cp936") << 936 << QByteArray("\xC9\xCF\xBA\xA3") << QStringLiteral("上海");
        QTest::newRow("Mac Roman") << 10000 << QByteArray("caf\x8E") << QStringLiteral("café");
    }

    void biff5TextsInTheirCodePage()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        test::XlsWriter w;
        w.setBiff5(quint16(codePage));
        // fromLatin1 maps each byte to the character of the same value. The QString is thus a mere
        // carrier that lets the code page's bytes reach the file unchanged; it is not the text to
        // be expected, which is in the third column.
        w.addSheet(QString::fromLatin1(bytes));
        w.label(0, 0, QString::fromLatin1(bytes));
        w.formulaText(0, 1, QString::fromLatin1(bytes));
        w.number(1, 0, 45000, 1);
        const QString file = out(QStringLiteral("95.xls"));
        QVERIFY(w.write(file));
        SheetReader r;
        QString error;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QCOMPARE(r.sheetNames(), QStringList{text});
        QCOMPARE(r.text(0, 0), text);
        QCOMPARE(r.text(0, 1), text);
        QCOMPARE(r.text(1, 0), QStringLiteral("2023-03-15"));
    }

    // Never read as Latin-1: a code page without a converter, or bytes that
    // are no text of the code page, stop the import and name the code page.
    void biff5TextThatCannotBeDecodedIsRefused_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("sheetName");
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QString>("error");
        // The texts here are plain ASCII, and the open is still refused: without a converter the
        // reader cannot know what the bytes mean in that code page. In the rows for 950, a cell's
        // fault names sheet and cell, while a faulty sheet name has to be reported without a name.
        QTest::newRow("no converter") << 10001 << QByteArray("S") << QByteArray("a")
                                      << QStringLiteral("代码页10001");
        QTest::newRow("not Big5 in a cell") << 950 << QByteArray("S") << QByteArray("\xFF\xFF")
                                            << QStringLiteral("工作表S第1行第1列（A1）的单元格无法读取（文字不是代码页950的编码）");
        QTest::newRow("not Big5 in a sheet name") << 950 << QByteArray("\xA4") << QByteArray("a")
                                                  << QStringLiteral("工作表名称不是代码页950的文字");
    }

    void biff5TextThatCannotBeDecodedIsRefused()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, sheetName);
        QFETCH(QByteArray, cell);
        QFETCH(QString, error);
        test::XlsWriter w;
        w.setBiff5(quint16(codePage));
        w.addSheet(QString::fromLatin1(sheetName));
        w.label(0, 0, QString::fromLatin1(cell));
        const QString file = out(QStringLiteral("95坏.xls"));
        QVERIFY(w.write(file));
        refuses(file, error);
    }

    // gnumeric cuts a long formula text into CONTINUE records of plain
    // bytes: no flags byte after a cut, a character split by an odd cut.
    void longFormulaTextInPlainPieces_data()
    {
        QTest::addColumn<int>("pieceBytes");
        // With 8,224 bytes the first piece holds 3 header bytes and 8,221 bytes of text, an odd
        // number, so the cut goes through a character and its other half opens the next piece. One
        // byte less leaves 8,220, exactly 4,110 characters.
        QTest::newRow("character split") << 8224;
        QTest::newRow("between characters") << 8223;   // 2 + 1 header bytes, then whole characters
        QTest::newRow("many pieces") << 101;
    }

    void longFormulaTextInPlainPieces()
    {
        QFETCH(int, pieceBytes);
        // 6,003 characters, or 12,006 bytes in two-byte form. Pieces of 101 bytes therefore make
        // 119 of them, and as 101 is odd the later cuts fall by turns inside and between
        // characters. END at the close shows that the last piece arrived.
        const QString text = QStringLiteral("中文").repeated(3000) + QStringLiteral("END");
        test::XlsWriter w;
        w.addSheet(QStringLiteral("S"));
        w.formulaTextInPieces(0, 0, text, pieceBytes);
        // A cell after the long text shows that the reader took up the right number of pieces and
        // went on at the next real record.
        w.number(0, 1, 2);
        const QString file = out(QStringLiteral("长公式.xls"));
        QVERIFY(w.write(file));
        SheetReader r;
        QString error;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QCOMPARE(r.text(0, 0), text);
        QCOMPARE(r.text(0, 1), QStringLiteral("2"));
    }

    // The shapes that once took minutes: a shared-string table cut into
    // many CONTINUE records, and many styles of one long number format.
    // Their time is judged by bench_import_hostile; here they must read.
    void hostileShapesRead()
    {
        // 12,011 characters. Classifying the code anew for each of 30,000 styles would mean
        // reading about 360 million characters, so the reader has to classify a format once and
        // share the result.
        const QString longFormat = QStringLiteral("yyyy-mm-dd ") + QStringLiteral("\"x\"").repeated(4000);
        {
            test::XlsWriter w;
            // With one string to a record the table spans some 30,000 records. The cells below ask
            // for the first and the last string, so the whole chain has to be followed correctly.
            for (int i = 0; i < 30000; ++i)
                w.sharedString(QStringLiteral("产品%1").arg(i));
            w.setSstStringsPerRecord(1);
            w.addFormat(200, longFormat, 30000);
            w.addSheet(QStringLiteral("S"));
            w.labelSst(0, 0, 0);
            w.labelSst(1, 0, 29999);
            w.number(2, 0, 45000, 2 + 29999);   // the last XF of the long format
            const QString file = out(QStringLiteral("多段.xls"));
            QVERIFY(w.write(file));
            SheetReader r;
            QString error;
            QVERIFY2(r.open(file, &error), qPrintable(error));
            QCOMPARE(r.text(1, 0), QStringLiteral("产品29999"));
            QCOMPARE(r.text(2, 0), QStringLiteral("2023-03-15"));
        }
        {
            // The same shape as an .xlsx. The format code contains quotes, which would end the
            // attribute early, hence toHtmlEscaped. The cell uses style 29999, the last one, so a
            // style list cut short would show the number 45000.
            QByteArray styles = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<numFmts><numFmt numFmtId=\"164\" formatCode=\"" +
                                longFormat.toHtmlEscaped().toUtf8() + "\"/></numFmts><cellXfs>";
            for (int i = 0; i < 30000; ++i)
                styles += "<xf numFmtId=\"164\"/>";
            styles += "</cellXfs></styleSheet>";
            const QByteArray workbook =
                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>";
            const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                     "<row r=\"1\"><c r=\"A1\" s=\"29999\"><v>45000</v></c></row></sheetData></worksheet>";
            const QString file = out(QStringLiteral("多样式.xlsx"));
            QVERIFY(writeZip(file, {{QStringLiteral("xl/workbook.xml"), workbook},
                                    {QStringLiteral("xl/styles.xml"), styles},
                                    {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}));
            SheetReader r;
            QString error;
            QVERIFY2(r.open(file, &error), qPrintable(error));
            QCOMPARE(r.text(0, 0), QStringLiteral("2023-03-15"));
        }
    }

    // A format code is classified by what it shows, in one pass: a "]" that
    // closes nothing is a plain character, however many there are.
    void formatCodesOfAnyShape_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<SheetFormatKind>("kind");
        QTest::newRow("bracket shape, 1,000") << bracketShape(1000) << SheetFormatKind::Elapsed;
        QTest::newRow("bracket shape, 262,144") << bracketShape(262144) << SheetFormatKind::Elapsed;
        // Brackets also enclose colours and locales, so letters inside them do not make a date.
        // Here the y's are in brackets and the rest are stray closing ones, which leaves nothing
        // that shows a date or a time.
        QTest::newRow("no hours in the brackets, 262,144")
            << QLatin1Char('[') + QString(262144, QLatin1Char('y')) + QString(262144, QLatin1Char(']'))
            << SheetFormatKind::Number;
        QTest::newRow("stray brackets before a date") << QStringLiteral("]]yyyy-mm-dd") << SheetFormatKind::Date;
        // Without an opening bracket the h is an ordinary hour, so this is a time of day and not
        // an elapsed one. The unclosed bracket further down is the reverse: it takes in everything
        // to the end, and with no hours or minutes left outside it the code counts as a number.
        QTest::newRow("stray bracket in a time") << QStringLiteral("h]:mm") << SheetFormatKind::Time;
        QTest::newRow("stray brackets alone") << QStringLiteral("]]]0.00") << SheetFormatKind::Number;
        QTest::newRow("nested hours") << QStringLiteral("[[h]]:mm") << SheetFormatKind::Elapsed;
        QTest::newRow("unclosed bracket") << QStringLiteral("[h:mm") << SheetFormatKind::Number;
        QTest::newRow("hours after a colour") << QStringLiteral("[Red][h]:mm") << SheetFormatKind::Elapsed;
    }

    void formatCodesOfAnyShape()
    {
        QFETCH(QString, code);
        QFETCH(SheetFormatKind, kind);
        QCOMPARE(formatCodeKind(code), kind);
    }

    // Workbooks holding that shape open, and its cells read by it: one code
    // of 262,144 characters in an .xlsx, sixteen FORMAT records of 65,535
    // characters (each cut into CONTINUE records) in an .xls.
    void hostileFormatCodesRead()
    {
        const QString xlsx = out(QStringLiteral("长格式.xlsx"));
        // The serial 1.5 is a day and a half. Read by an elapsed-time format it gives 36:00:00; a
        // reader that gave up on the long code and fell back to a number would show 1.5. The code
        // consists of brackets and the letter h, so it needs no escaping in the attribute.
        QVERIFY(writeStyledDate(xlsx,
                                "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" +
                                    bracketShape(262144).toUtf8() +
                                    "\"/></numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
                                    "</cellXfs></styleSheet>",
                                "1.5"));
        test::XlsWriter w;
        // Each format brings one XF, so the cell's index 17 belongs to the sixteenth and last of
        // them. The reader must get through the fifteen codes before it without losing count.
        for (quint16 i = 0; i < 16; ++i)
            w.addFormat(200 + i, bracketShape(32767), 1);   // XF 2 to 17
        w.addSheet(QStringLiteral("S"));
        w.number(0, 0, 1.5, 17);
        const QString xls = out(QStringLiteral("长格式.xls"));
        QVERIFY(w.write(xls));
        for (const QString& file : {xlsx, xls}) {
            SheetReader r;
            QString error;
            QVERIFY2(r.open(file, &error), qPrintable(file + QStringLiteral(": ") + error));
            QCOMPARE(r.text(0, 0), QStringLiteral("36:00:00"));
        }
    }

    // A serial reads as its cell's number format shows it, in an .xlsx and
    // an .xls alike: a date (with its time to the nearest second), a time
    // of day that never turns into a date, an elapsed time in hours. The
    // format is a built-in id or a format code.
    void dateSerialsFollowTheirFormat_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("date1904");
        // The length of a second as a fraction of a day, so that the serials below can be written
        // as a day plus seconds.
        const double second = 1.0 / 86400;
        // Dates and date-times.
        QTest::newRow("10:00:00.7") << 45000 + (36000 + 0.7) * second << "22" << "2023-03-15 10:00:01" << false;
        QTest::newRow("10:00:00.4") << 45000 + (36000 + 0.4) * second << "22" << "2023-03-15 10:00:00" << false;
        // 86,399.6 seconds round to 86,400, a full day, so the date moves on. The result is
        // midnight, and a date-time at midnight is shown without its time. The row before last is
        // the plain case: 36,000.7 seconds round up to 10:00:01.
        QTest::newRow("23:59:59.6 of a date is the next day") << 45000 + (86399 + 0.6) * second << "22"
                                                             << "2023-03-16" << false;
        // The serial is below one day, so the date format shows a time. The fraction is a little
        // over half a second, so rounding up does not hang on how an exact half is handled.
        QTest::newRow("below a day in a date format") << (3600 + 0.5001) * second << "22" << "01:00:01" << false;
        QTest::newRow("a day") << 45000.0 << "14" << "2023-03-15" << false;
        QTest::newRow("Chinese date and time") << 45000.5 << "yyyy\"年\"m\"月\"d\"日\" h:mm" << "2023-03-15 12:00:00" << false;
        QTest::newRow("month names alone") << 45000.0 << "mmmm" << "2023-03-15" << false;
        // The Chinese weekday, alone or after the date.
        QTest::newRow("[$-804]aaaa") << 45000.0 << "[$-804]aaaa" << "2023-03-15" << false;
        QTest::newRow("aaa") << 45000.5 << "aaa" << "2023-03-15 12:00:00" << false;
        QTest::newRow("date and weekday") << 45000.0 << "[$-804]yyyy/m/d aaaa;@" << "2023-03-15" << false;
        // Times of day, from 00:00:00 to 23:59:59.
        QTest::newRow("midnight") << 0.0 << "21" << "00:00:00" << false;
        QTest::newRow("12:30:00") << 0.5208333 << "21" << "12:30:00" << false;
        // 0.99999884 of a day is about 86,399.9 seconds. Rounding would give 24:00:00, which is no
        // time of day, so the value stops at 23:59:59. The elapsed format [hh]:mm further down has
        // no such bound and shows the same serial as 24:00:00.
        QTest::newRow("23:59:59.9 stays in its day") << 0.99999884 << "21" << "23:59:59" << false;
        QTest::newRow("h:mm") << 0.75 << "20" << "18:00:00" << false;
        QTest::newRow("h:mm AM/PM") << 0.0 << "18" << "00:00:00" << false;
        QTest::newRow("mm:ss holds minutes") << 0.0 << "45" << "00:00:00" << false;
        // The built-in times of the Chinese table, read as a time of day like
        // the others whatever they show (hours and minutes in 时/分, 上午/下午,
        // or minutes and seconds alone). Each serial holds a day as well: a
        // time read as a date or a number would show it.
        QTest::newRow("Chinese built-in time") << 0.0 << "32" << "00:00:00" << false;
        QTest::newRow("32 h时mm分") << 45000.5208333 << "32" << "12:30:00" << false;
        QTest::newRow("33 h时mm分ss秒") << 45000.99999884 << "33" << "23:59:59" << false;
        QTest::newRow("34 上午/下午h时mm分, afternoon") << 45000.75 << "34" << "18:00:00" << false;
        QTest::newRow("35 上午/下午h时mm分ss秒") << 45000 + (9 * 3600 + 5) * second << "35" << "09:00:05" << false;
        // The hour is not part of this format's display but is not lost: 3,600 + 90.4 seconds read
        // as 01:01:30. The whole days, 45000, are dropped as for the other times of day.
        QTest::newRow("47 mm:ss.0 keeps its hours") << 45000 + (3600 + 90.4) * second << "47" << "01:01:30" << false;
        QTest::newRow("55 上午/下午h时mm分, noon") << 45000.5 << "55" << "12:00:00" << false;
        QTest::newRow("56 上午/下午h时mm分ss秒") << 45000 + (13 * 3600 + 5 * 60 + 9) * second << "56" << "13:05:09"
                                              << false;
        QTest::newRow("1904: 35 上午/下午h时mm分ss秒") << 0.5208333 << "35" << "12:30:00" << true;
        QTest::newRow("hh:mm:ss") << 0.0 << "hh:mm:ss" << "00:00:00" << false;
        QTest::newRow("上午/下午") << 0.99999884 << "上午/下午h\"时\"mm\"分\"ss\"秒\"" << "23:59:59" << false;
        QTest::newRow("locale and colour") << 0.5208333 << "[$-F400][Red]h:mm:ss AM/PM" << "12:30:00" << false;
        QTest::newRow("a date shown as its time") << 45000.5 << "21" << "12:00:00" << false;
        // Elapsed times count hours past a day.
        QTest::newRow("[h]:mm:ss") << 1.5 << "46" << "36:00:00" << false;
        QTest::newRow("[hh]:mm") << 0.99999884 << "[hh]:mm" << "24:00:00" << false;
        // Numbers stay numbers.
        QTest::newRow("decimals") << 45000.5 << "#,##0.00" << "45000.5" << false;
        QTest::newRow("general") << 0.5 << "General" << "0.5" << false;
        // Letters in quotes or after a backslash are shown as they are.
        QTest::newRow("quoted text") << 1.5 << "0.00\" days\"" << "1.5" << false;
        QTest::newRow("quoted hours") << 1.5 << "0\"h\"" << "1.5" << false;
        QTest::newRow("escaped d") << 1.5 << "0\\d" << "1.5" << false;
        QTest::newRow("escaped y") << 1.5 << "\\y0" << "1.5" << false;
        // A "]" that closes nothing does not close the hours that follow.
        QTest::newRow("stray ] before [h]") << 1.5 << "][h]:mm" << "36:00:00" << false;
        QTest::newRow("stray ]] before [mm]") << 1.5 << "]][mm]:ss" << "36:00:00" << false;
        // The 1900 system has no day 0: below one day a date format shows
        // the time of day, from 00:00:00 to 23:59:59, as a time format does.
        QTest::newRow("0 in a date-time format") << 0.0 << "22" << "00:00:00" << false;
        QTest::newRow("12:30 in a date-time format") << 0.5208333 << "22" << "12:30:00" << false;
        QTest::newRow("23:59:59.9 in a date-time format") << 0.99999884 << "22" << "23:59:59" << false;
        QTest::newRow("0 in a date format") << 0.0 << "14" << "00:00:00" << false;
        QTest::newRow("23:59:59.9 in a date code") << 0.99999884 << "yyyy/m/d" << "23:59:59" << false;
        QTest::newRow("the first day") << 1.0 << "14" << "1900-01-01" << false;
        // The last day shown is 9999-12-31; past it a serial stays a number.
        QTest::newRow("9999-12-31") << 2958465.0 << "14" << "9999-12-31" << false;
        QTest::newRow("past 9999-12-31") << 2958466.0 << "14" << "2958466" << false;
        QTest::newRow("past 9999-12-31 as a time") << 2958466.5 << "21" << "2958466.5" << false;
        // Rounding would carry this serial into the year 10000, past the last date, so it stays a
        // number and keeps its digits. It differs from the 23:59:59.6 case above, where a next day
        // exists.
        QTest::newRow("9999-12-31 23:59:59.9") << 2958465.99999884 << "22" << "2958465.99999884" << false;
        // In the 1904 system day 0 is 1904-01-01, a date like any other.
        QTest::newRow("1904: 0 in a date format") << 0.0 << "14" << "1904-01-01" << true;
        QTest::newRow("1904: 1904-01-01 12:30") << 0.5208333 << "22" << "1904-01-01 12:30:00" << true;
        QTest::newRow("1904: 23:59:59.6 of day 0 is the next day") << 0.99999884 << "22" << "1904-01-02" << true;
        // Day 0 lies 1,462 days later in the 1904 system, so 45000 means 2027-03-16 there and not
        // 2023-03-15. For the same reason its last serial is 2957003, which is 2958465 less 1,462.
        QTest::newRow("1904: a day") << 45000.0 << "14" << "2027-03-16" << true;
        QTest::newRow("1904: a time of day") << 0.5208333 << "21" << "12:30:00" << true;
        QTest::newRow("1904: an elapsed time") << 1.5 << "46" << "36:00:00" << true;
        QTest::newRow("1904: 9999-12-31") << 2957003.0 << "14" << "9999-12-31" << true;
        QTest::newRow("1904: past 9999-12-31") << 2957004.0 << "14" << "2957004" << true;
        QTest::newRow("1904: past 9999-12-31 with a time") << 2957004.5 << "22" << "2957004.5" << true;
    }

    void dateSerialsFollowTheirFormat()
    {
        QFETCH(double, serial);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(bool, date1904);
        bool builtIn = false;
        // A format that is a whole number is a built-in id; anything else, such as \"General\" or
        // \"0.00\\\" days\\\"\", is a code that must be defined in the workbook. Both files below
        // branch on builtIn.
        const int id = format.toInt(&builtIn);

        const QString xlsx = out(QStringLiteral("格式.xlsx"));
        // A built-in format is referred to by its id alone and has no numFmt entry, so the reader
        // must know it by itself. A code is defined under id 164 and escaped, because codes with
        // quotes would otherwise end the attribute.
        const QByteArray numFmt = builtIn ? QByteArray()
                                          : "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" +
                                                format.toHtmlEscaped().toUtf8() + "\"/></numFmts>";
        // 17 significant digits bring a double back exactly. With the default of 6, the serial
        // 45000.99999884 would be written as 45001 and the rounding cases would test nothing.
        QVERIFY(writeStyledDate(xlsx,
                                "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + numFmt +
                                    "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"" +
                                    QByteArray::number(builtIn ? id : 164) + "\"/></cellXfs></styleSheet>",
                                QByteArray::number(serial, 'g', 17), date1904));

        test::XlsWriter w;
        w.setDate1904(date1904);
        // The format is added with no XF of its own, as addXf below makes the one the cell uses
        // and returns its index. The number 200 links the two and has to be the same in both
        // places.
        if (!builtIn)
            w.addFormat(200, format, 0);
        w.addSheet(QStringLiteral("S"));
        w.number(0, 0, serial, w.addXf(builtIn ? quint16(id) : 200));
        const QString xls = out(QStringLiteral("格式.xls"));
        QVERIFY(w.write(xls));

        // The same text is expected from both files, so the rules for serials cannot drift apart
        // between the two formats. The file name in the message tells which one failed.
        for (const QString& file : {xlsx, xls}) {
            SheetReader r;
            QString error;
            QVERIFY2(r.open(file, &error), qPrintable(error));
            QVERIFY2(r.text(0, 0) == text, qPrintable(file + QStringLiteral(": ") + r.text(0, 0)));
        }
    }

    // ISO 8601 values of cells of type "d" as other programs write them: the
    // reader's text, or empty when the value is none.
    void isoValues_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("text");
        const QString none;
        // An empty text marks a value that must be refused. Some pairs differ by little: T1230 is
        // a time while 1230 alone could be any number; 24:00:00 is midnight while 24:00:01 is out
        // of range; with a date, 24:00:00 moves on to the next day; and second 60 is held at 59.
        const struct {
            const char* iso;
            const char* text;
        } cases[] = {
            {"2024-01-02", "2024-01-02"},
            {"2024-01-02T03:04:05", "2024-01-02 03:04:05"},
            {"2024-01-02T00:00:00", "2024-01-02"},
            {"2024-01-02T03:04", "2024-01-02 03:04:00"},
            {"2024-01-02 03:04:05", "2024-01-02 03:04:05"},
            {"20240102T030405", "2024-01-02 03:04:05"},
            {"20240102", "2024-01-02"},
            // A time of day alone (openpyxl's datetime.time).
            {"12:30:00", "12:30:00"},
            {"12:30", "12:30:00"},
            {"T12:30:00", "12:30:00"},
            {"T1230", "12:30:00"},
            {"24:00:00", "00:00:00"},
            // Fractions of a second are dropped, never carried into the next day.
            {"12:30:00.250", "12:30:00"},
            {"2024-01-02T03:04:05.123456", "2024-01-02 03:04:05"},
            {"2024-12-31T23:59:59.999", "2024-12-31 23:59:59"},
            {"2024-01-02T03:04:05,5", "2024-01-02 03:04:05"},
            {"2024-01-02T24:00:00", "2024-01-03"},
            {"2024-01-02T23:59:60", "2024-01-02 23:59:59"},
            // Zones: the time as written.
            {"2024-01-02T03:04:05Z", "2024-01-02 03:04:05"},
            {"2024-01-02T00:30:00+08:00", "2024-01-02 00:30:00"},
            {"2024-01-02T23:30:00-05:30", "2024-01-02 23:30:00"},
            {"2024-01-02T23:30:00\u221205:30", "2024-01-02 23:30:00"}, // the minus sign
            {"2024-01-02T03:04:05+0800", "2024-01-02 03:04:05"},
            {"2024-01-02T03:04:05+08", "2024-01-02 03:04:05"},
            {"2024-01-02+08:00", "2024-01-02"},
            {"12:30:00+08:00", "12:30:00"},
            {" 2024-01-02 ", "2024-01-02"},
            // Not a date or a time.
            {"soon", ""},
            {"2024-02-30", ""},
            {"2024-13-01", ""},
            {"2024-1-2", ""},
            {"25:00:00", ""},
            {"12:60:00", ""},
            {"24:00:01", ""},
            {"1230", ""},
            {"2024-01-02T", ""},
            {"2024-01-02T12", ""},
            {"12:30:00.", ""},
            {"2024-01-02T03:04:05+24:00", ""},
            {"2024-01-02T03:04:05 extra", ""},
            {"", ""},
        };
        // The value doubles as the name of its row, so a failure shows the input at once. fromUtf8
        // is needed for the case with the Unicode minus sign; the escape there takes exactly four
        // hex digits, so the 05 after it remains part of the zone.
        for (const auto& c : cases)
            QTest::newRow(c.iso) << QString::fromUtf8(c.iso) << QString::fromUtf8(c.text);
    }

    void isoValues()
    {
        QFETCH(QString, iso);
        QFETCH(QString, text);
        QCOMPARE(sheetIsoDateText(iso), text);
    }

    // Single cells of another program's .xlsx: A1 as read, or the error.
    void xlsxCellCases_data()
    {
        // When both text and error are empty, the file must open and A1 must be an empty cell.
        // That is the last row: the escaped NUL is removed and nothing is left of the text, while
        // B1 gives the sheet some content.
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("ISO date and time") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-01-02T03:04:05</v></c></row>")
                                           << QStringLiteral("2024-01-02 03:04:05") << QString();
        QTest::newRow("ISO date") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-01-02</v></c></row>")
                                  << QStringLiteral("2024-01-02") << QString();
        QTest::newRow("ISO midnight") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-01-02T00:00:00</v></c></row>")
                                      << QStringLiteral("2024-01-02") << QString();
        // The .700 is dropped, not rounded up, unlike the fraction of a serial number, which goes
        // to the nearest second.
        QTest::newRow("ISO with milliseconds")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-01-02T10:00:00.700Z</v></c></row>")
            << QStringLiteral("2024-01-02 10:00:00") << QString();
        QTest::newRow("ISO time of day") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>12:30:00</v></c></row>")
                                         << QStringLiteral("12:30:00") << QString();
        QTest::newRow("ISO with a zone offset")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-01-02T03:04:05+08:00</v></c></row>")
            << QStringLiteral("2024-01-02 03:04:05") << QString();
        QTest::newRow("ISO hour 25") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>25:00:00</v></c></row>")
                                     << QString() << QStringLiteral("第1行第1列（A1）的单元格无法读取（“25:00:00”不是日期）");
        QTest::newRow("not a date") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>soon</v></c></row>") << QString()
                                    << QStringLiteral("第1行第1列（A1）的单元格无法读取");
        QTest::newRow("NUL escape removed")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a_x0000_b</t></is></c></row>")
            << QStringLiteral("ab") << QString();
        QTest::newRow("only a NUL") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>_x0000_</t></is></c>"
                                                  "<c r=\"B1\"><v>1</v></c></row>")
                                    << QString() << QString();
    }

    void xlsxCellCases()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, text);
        QFETCH(QString, error);
        const QString file = out(QStringLiteral("单元格.xlsx"));
        QVERIFY(writeSheetXml(file, rows));
        SheetReader r;
        QString why;
        const bool ok = r.open(file, &why);
        // Opening succeeds exactly when no error is expected, so a case cannot pass by failing
        // with some message or by opening in spite of one.
        QCOMPARE(ok, error.isEmpty());
        if (ok) {
            QCOMPARE(r.text(0, 0), text);
            // An empty text must not be kept as a cell with an empty string; it has to be as
            // invalid as a cell that was never there.
            QCOMPARE(r.value(0, 0).isValid(), !text.isEmpty());
        } else {
            QVERIFY2(why.contains(error), qPrintable(why));
        }
    }

    // Without its styles a date would read as a serial number: a styles
    // part that cannot be read stops the open and says so.
    void unreadableStylesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("styles");
        QTest::addColumn<bool>("damageData");   // spoil the part's compressed bytes
        QTest::addColumn<QString>("error");
        const QByteArray head = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        const QByteArray formats = "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
        // The numFmt element is never closed, so its parent's end tag does not match. The cellXfs
        // after it are sound, and a reader that skipped the fault could still show a date or,
        // worse, a bare number; the open has to stop instead.
        QTest::newRow("a malformed tag")
            << head + "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"></numFmts>" + formats
                   + "</styleSheet>"
            << false << QStringLiteral("样式表无法读取");
        // The first 30 characters end in the middle of an xf tag, so the part stops inside its
        // markup.
        QTest::newRow("cut short") << head + formats.left(30) << false << QStringLiteral("样式表无法读取");
        // Blanks deflate to next to nothing.
        QTest::newRow("over its limit") << head + formats + QByteArray(65 << 20, ' ') + "</styleSheet>" << false
                                        << QStringLiteral("EXCEL文件过大（样式表展开后超过64MB）");
        QTest::newRow("damaged compressed data") << head + formats + QByteArray(200000, ' ') + "</styleSheet>" << true
                                                 << QStringLiteral("EXCEL文件已损坏（样式表）");
    }

    void unreadableStylesAreRefused()
    {
        QFETCH(QByteArray, styles);
        QFETCH(bool, damageData);
        QFETCH(QString, error);
        const QString file = out(QStringLiteral("样式.xlsx"));
        QVERIFY(writeStyledDate(file, styles));
        if (damageData) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // The part's data follow its local header and name.
            const qsizetype name = bytes.indexOf("xl/styles.xml");
            QVERIFY(name > 0);
            // The name at the first match belongs to the part's local header. The two bytes before
            // it give the length of the extra field that follows the name, and 13 is the length of
            // \"xl/styles.xml\"; past both, the compressed data begin.
            const qsizetype data = name + 13 + qFromLittleEndian<quint16>(bytes.constData() + name - 2);
            // Flips bits in 40 bytes a little way into the data. XOR with a value other than zero
            // changes each of them for certain, and the file keeps its length, so the directory of
            // the zip still matches and the damage lies in the data alone.
            for (int i = 20; i < 60; ++i)
                bytes[data + i] = char(bytes[data + i] ^ 0x5A);
            // readAll left the position at the end, so without this the changed bytes would be
            // appended instead of replacing the old ones. The file is closed at the end of this
            // block, before refuses opens it.
            f.seek(0);
            f.write(bytes);
        }
        refuses(file, error);
    }

    // A styles part larger than one streamed element may be (16 MB) is read
    // whole: the formats after the first 16 MB are there, and dates stay
    // dates.
    void largeStylesAreRead()
    {
        const QString file = out(QStringLiteral("大样式.xlsx"));
        // The 20 MB sit in a comment in front of cellXfs. If reading stopped after 16 MB, the
        // styles would be missing and A1 would show 45000. The total also stays below the 64 MB
        // limit tested above.
        QVERIFY(writeStyledDate(file, "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><!--"
                                      + QByteArray(20 << 20, ' ')
                                      + "--><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>"
                                        "</styleSheet>"));
        SheetReader r;
        QString error;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QCOMPARE(r.text(0, 0), QStringLiteral("2023-03-15"));
    }

    // A workbook saved with a password is an encrypted package in a
    // compound file, whatever its name says.
    void encryptedWorkbookIsNamed()
    {
        const QByteArray package = test::XlsWriter::compoundFile(
            {{QStringLiteral("EncryptionInfo"), QByteArray("\x04\x00\x04\x00\x40\x00\x00\x00", 8)},
             {QStringLiteral("EncryptedPackage"), QByteArray(6000, '\x5A')}});
        // The same bytes under both names must give the same message, so the content decides and
        // not the extension. The message is compared whole, since the user needs to learn that a
        // password is the cause and not damage.
        for (const QString& name : {QStringLiteral("密码.xlsx"), QStringLiteral("密码.xls")}) {
            const QString file = out(name);
            writeFile(file, package);
            SheetReader r;
            QString error;
            QVERIFY(!r.open(file, &error));
            QCOMPARE(error, QStringLiteral("EXCEL文件设有密码，无法读取"));
        }
    }

    // Empty shared strings (<si/>, <si><t/></si>) are empty cells; NULs in
    // a shared string are removed.
    void emptyAndNulSharedStrings()
    {
        const QByteArray workbook =
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>";
        // Empty items still take an index. If <si/> were skipped, the index 2 of C1 would point
        // past the end of the table or at the wrong text. The part is under its customary name
        // here, without a relationship to it.
        const QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                   "<si/><si><t/></si><si><t>x_x0000_y</t></si></sst>";
        const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                 "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                                 "<c r=\"C1\" t=\"s\"><v>2</v></c></row></sheetData></worksheet>";
        const QString file = out(QStringLiteral("空串.xlsx"));
        QVERIFY(writeZip(file, {{QStringLiteral("xl/workbook.xml"), workbook},
                                {QStringLiteral("xl/sharedStrings.xml"), strings},
                                {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}));
        SheetReader r;
        QString error;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QVERIFY(!r.value(0, 0).isValid());
        QVERIFY(!r.value(0, 1).isValid());
        QCOMPARE(r.text(0, 2), QStringLiteral("xy"));
    }

    // The writer takes C strings: a NUL must not end the text there.
    void exportKeepsTheTextAfterANul()
    {
        SheetTable t;
        t.header = {QStringLiteral("备注")};
        // The text is put together from pieces so that the NUL is really inside it. A C string
        // ends at the first NUL and would lose 后; the writer has to take the NUL out and keep what
        // follows.
        t.rows = {{QStringLiteral("前") + QChar(0) + QStringLiteral("后")}};
        const QString file = out(QStringLiteral("空字符.xlsx"));
        QString error;
        QVERIFY2(writeSheet(file, t, &error), qPrintable(error));
        SheetReader r;
        QVERIFY2(r.open(file, &error), qPrintable(error));
        QCOMPARE(r.text(1, 0), QStringLiteral("前后"));
    }

    // A damaged container is refused as such, never read as empty.
    void damagedContainerIsRefused_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("looped stream chain") << 0;
        QTest::newRow("cut short") << 1;
        QTest::newRow("allocation sectors 0xFFFFFFFF") << 2;
        QTest::newRow("mini allocation sectors 0xFFFFFFFF") << 3;
        QTest::newRow("extension sectors 0xFFFFFFFF") << 4;
        QTest::newRow("directory chain into itself") << 5;
        // libgsf also warns without a log domain here.
        QTest::newRow("mini stream cutoff 0xFFFFFFFE") << 6;
    }

    void damagedContainerIsRefused()
    {
        QFETCH(int, damage);
        test::XlsWriter w;
        w.addSheet(QStringLiteral("S"));
        // A number record takes 18 bytes, so the stream has at least 36,000 bytes. That is far
        // above the 4,096 below which a compound file keeps a stream in its mini sectors, and it
        // gives a chain of some 70 sectors to damage, few enough for one allocation sector of 128
        // entries.
        for (int i = 0; i < 2000; ++i)
            w.number(i, 0, i);   // a stream of many sectors
        QByteArray bytes = test::XlsWriter::compoundFile(w.workbook());
        // Overwrites four bytes in place, low byte first as the format stores its numbers,
        // whatever the byte order of the machine.
        auto put32 = [&](qsizetype at, quint32 v) { qToLittleEndian(v, bytes.data() + at); };
        // One allocation sector (sector 0), the directory (1), the stream from 2.
        const qsizetype fat = 512;
        // The header, the allocation sector and the directory make the three blocks of 512 bytes
        // taken off. The stream begins at sector 2, so its last sector is 2 + streamSectors - 1.
        const int streamSectors = int((bytes.size() - 3 * 512) / 512);
        // In the allocation sector, entry n names the sector after sector n. Case 0 makes the
        // stream's last entry point back to its first sector, and case 5 makes the directory
        // follow itself, so a reader that just follows the chain never ends. Cases 3 and 4 also
        // set a start sector, so that the huge count next to it has a chain to begin with.
        switch (damage) {
        case 0: put32(fat + 4 * (2 + streamSectors - 1), 2); break;
        case 1: bytes.truncate(bytes.size() / 2); break;
        case 2: put32(44, 0xFFFFFFFF); break;
        case 3: put32(64, 0xFFFFFFFF); put32(60, 2); break;
        case 4: put32(72, 0xFFFFFFFF); put32(68, 2); break;
        case 5: put32(fat + 4 * 1, 1); break;
        case 6: put32(56, 0xFFFFFFFE); break;
        }
        const QString file = out(QStringLiteral("坏容器.xls"));
        writeFile(file, bytes);
        // Whatever the library says while reading, in any domain, marks the
        // file damaged and is not printed: nothing reaches handlers beyond
        // the reader's own.
        static int leaked = 0;
        // The counter is static because GLib takes a plain function pointer, and a lambda can be
        // turned into one only if it captures nothing. It outlives the data row, so it is set back
        // to zero for each one.
        leaked = 0;
        const auto count = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) { ++leaked; };
        // Two handlers are needed to notice a stray message: the default one for domains without a
        // handler of their own, and one for messages without any domain. Both are put in before
        // the open, so the reader's own handling has to take precedence over them.
        const GLogFunc before = g_log_set_default_handler(count, nullptr);
        const guint unnamed = g_log_set_handler(nullptr, GLogLevelFlags(G_LOG_LEVEL_MASK), count, nullptr);
        SheetReader r;
        QString error;
        const bool opened = r.open(file, &error);
        // Both handlers are taken out before the first check, since a failing QVERIFY returns at
        // once and would leave them in place for the tests that follow.
        g_log_remove_handler(nullptr, unnamed);
        g_log_set_default_handler(before, nullptr);
        QVERIFY(!opened);
        QCOMPARE(error, QStringLiteral("不是有效的EXCEL文件（复合文件已损坏）"));
        QCOMPARE(leaked, 0);
    }

    void filesThatAreNoSpreadsheetFail_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // Content without a known signature is \"not an EXCEL file\", even though the name ends in
        // .xls. The two rows further down begin with the signature of a zip and of a compound file
        // and then break off, so they count as an EXCEL file that is not valid.
        QTest::newRow("text") << QByteArray("客户名称,地址\r\n甲,乙\r\n") << QStringLiteral("不是EXCEL文件");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("不是EXCEL文件");
        QTest::newRow("broken zip") << QByteArray("PK\x03\x04garbage that is not a zip at all")
                                    << QStringLiteral("不是有效的EXCEL文件");
        QTest::newRow("broken xls") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and then nothing", 25)
                                    << QStringLiteral("不是有效的EXCEL文件");
    }

    void filesThatAreNoSpreadsheetFail()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString file = out(QStringLiteral("坏.xls"));
        writeFile(file, content);
        SheetReader r;
        QString error;
        QVERIFY(!r.open(file, &error));
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        // A failed open must leave the reader in the state of one that was never opened, but with
        // the message kept, so that a caller ignoring the result sees no rows or sheets.
        QCOMPARE(r.errorText(), error);
        QVERIFY(!r.isOpen());
        QCOMPARE(r.rowCount(), 0);
        QCOMPARE(r.sheetCount(), 0);
    }

    void zipWithoutWorkbookFails()
    {
        const QString file = out(QStringLiteral("别的.xlsx"));
        // The zip itself is sound, so the failure must come from the missing workbook part, and
        // the message has to say so.
        QVERIFY(writeZip(file, {{QStringLiteral("readme.txt"), QByteArray("hello")}}));
        SheetReader r;
        QString error;
        QVERIFY(!r.open(file, &error));
        QVERIFY2(error.contains(QStringLiteral("工作簿")), qPrintable(error));
    }

    void missingFileFails()
    {
        SheetReader r;
        QString error;
        // A missing file gets a message of its own, not the one for content that is no
        // spreadsheet.
        QVERIFY(!r.open(out(QStringLiteral("没有.xlsx")), &error));
        QVERIFY(error.startsWith(QStringLiteral("文件不存在")));
    }
};

// Supplies main, which runs the private slots in the order they are declared. The .moc include has
// to follow the class, because the class with Q_OBJECT is defined in a source file and its
// generated code needs the full definition.
QTEST_MAIN(TstSheet)
#include "tst_sheet.moc"
