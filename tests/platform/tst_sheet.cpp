#include "TestEnv.h"
#include "platform/grid/ListGrid.h"
#include "platform/sheet/SheetExport.h"
#include "platform/sheet/SheetReader.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <cstring>
#include <memory>
#include <minizip/zip.h>

using namespace orl;

namespace {

// Writes a zip package from (name, content) pairs.
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts)
{
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    for (const auto& p : parts) {
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip64(z, p.first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
            return false;
        zipWriteInFileInZip(z, p.second.constData(), unsigned(p.second.size()));
        zipCloseFileInZip(z);
    }
    return zipClose(z, nullptr) == ZIP_OK;
}

// A workbook as another spreadsheet program writes it: shared strings with
// rich-text runs and phonetic runs, an inline string, a cell without a
// reference, a date-styled number, a boolean, a formula text and a second
// sheet.
bool writeHandMadeXlsx(const QString& path)
{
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
    const QByteArray wbRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/a.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/b.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"strings.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "</Relationships>";
    const QByteArray strings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" uniqueCount=\"3\">"
        "<si><t>客户名称</t></si>"
        "<si><r><rPr><b/></rPr><t>上海</t></r><r><t xml:space=\"preserve\"> 东方 </t></r></si>"
        "<si><t>张三</t><rPh sb=\"0\" eb=\"2\"><t>ZHANGSAN</t></rPh></si>"
        "</sst>";
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/m/d h:mm\"/></numFmts>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>"
        "</styleSheet>";
    const QByteArray sheetA =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>金额</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>12.5</v></c><c r=\"C2\" s=\"1\"><v>45000</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>2</v></c><c r=\"B4\"><v>3</v></c><c r=\"C4\" s=\"2\"><v>45000.5</v></c>"
        "<c r=\"D4\" t=\"b\"><v>1</v></c><c r=\"E4\" t=\"str\"><f>A4</f><v>张三</v></c><c r=\"F4\"/></row>"
        "</sheetData></worksheet>";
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

// A minimal BIFF8 workbook (.xls) in a compound file: one sheet named
// "客户" with a shared-string header row, a Chinese text and two numbers.
QByteArray handMadeXls()
{
    auto u16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xFF)); b.append(char(v >> 8)); };
    auto u32 = [&](QByteArray& b, quint32 v) { u16(b, quint16(v & 0xFFFF)); u16(b, quint16(v >> 16)); };
    auto record = [&](QByteArray& b, quint16 type, const QByteArray& body) {
        u16(b, type); u16(b, quint16(body.size())); b.append(body);
    };
    auto utf16 = [&](const QString& s) {
        QByteArray b;
        for (QChar c : s) u16(b, c.unicode());
        return b;
    };
    auto bof = [&](quint16 dt) {
        QByteArray b; u16(b, 0x0600); u16(b, dt); u16(b, 0x0DBB); u16(b, 0x07CC); u32(b, 0); u32(b, 0x06);
        return b;
    };
    const QStringList strings = {QStringLiteral("客户名称"), QStringLiteral("金额"), QStringLiteral("上海东方")};

    auto globals = [&](quint32 sheetOffset) {
        QByteArray g;
        record(g, 0x0809, bof(0x0005));
        { QByteArray b; u16(b, 0x04B0); record(g, 0x0042, b); }
        { QByteArray b; u32(b, sheetOffset); b.append(char(0)); b.append(char(0));
          const QString name = QStringLiteral("客户"); b.append(char(name.size())); b.append(char(1));
          b.append(utf16(name)); record(g, 0x0085, b); }
        { QByteArray b; u32(b, quint32(strings.size())); u32(b, quint32(strings.size()));
          for (const QString& s : strings) { u16(b, quint16(s.size())); b.append(char(1)); b.append(utf16(s)); }
          record(g, 0x00FC, b); }
        record(g, 0x000A, QByteArray());
        return g;
    };
    const int globalsSize = int(globals(0).size());

    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    { QByteArray b; u32(b, 0); u32(b, 3); u16(b, 0); u16(b, 2); u16(b, 0); record(sheet, 0x0200, b); }
    auto sst = [&](int r, int c, int i) { QByteArray b; u16(b, quint16(r)); u16(b, quint16(c)); u16(b, 0); u32(b, quint32(i)); record(sheet, 0x00FD, b); };
    auto num = [&](int r, int c, double v) {
        QByteArray b; u16(b, quint16(r)); u16(b, quint16(c)); u16(b, 0);
        quint64 bits; memcpy(&bits, &v, 8); u32(b, quint32(bits & 0xFFFFFFFF)); u32(b, quint32(bits >> 32));
        record(sheet, 0x0203, b);
    };
    sst(0, 0, 0); sst(0, 1, 1); sst(1, 0, 2); num(1, 1, 12.5); num(2, 1, 3);
    record(sheet, 0x000A, QByteArray());

    QByteArray stream = globals(quint32(globalsSize)) + sheet;
    stream.append(QByteArray(qMax(0, 4096 - int(stream.size())), '\0'));   // no mini stream
    const quint32 streamSize = quint32(stream.size());
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const int streamSectors = int(stream.size() / 512);

    QByteArray header;
    header.append(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    header.append(QByteArray(16, '\0'));
    u16(header, 0x003E); u16(header, 0x0003); u16(header, 0xFFFE); u16(header, 9); u16(header, 6);
    header.append(QByteArray(6, '\0'));
    u32(header, 0); u32(header, 1); u32(header, 1); u32(header, 0); u32(header, 4096);
    u32(header, 0xFFFFFFFE); u32(header, 0); u32(header, 0xFFFFFFFE); u32(header, 0);
    u32(header, 0);
    for (int i = 1; i < 109; ++i) u32(header, 0xFFFFFFFF);

    QByteArray fat;
    u32(fat, 0xFFFFFFFD); u32(fat, 0xFFFFFFFE);
    for (int i = 0; i < streamSectors; ++i) u32(fat, i == streamSectors - 1 ? 0xFFFFFFFE : quint32(3 + i));
    while (fat.size() < 512) u32(fat, 0xFFFFFFFF);

    auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e = utf16(name); u16(e, 0); e.append(QByteArray(64 - e.size(), '\0'));
        u16(e, quint16((name.size() + 1) * 2)); e.append(char(type)); e.append(char(1));
        u32(e, 0xFFFFFFFF); u32(e, 0xFFFFFFFF); u32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        u32(e, start); u32(e, size); u32(e, 0);
        return e;
    };
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0) +
                     entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, streamSize);
    QByteArray emptyEntry(128, '\0');
    for (int i = 0; i < 2; ++i) { emptyEntry.replace(68, 12, QByteArray(12, '\xFF')); dir.append(emptyEntry); }
    return header + fat + dir + stream;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TstSheet : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> env;

    QString out(const QString& name) const { return env->path(name); }

    // A customer list as the customer window shows it.
    void fillCustomers(int n)
    {
        Database& db = env->db();
        db.run(QStringLiteral("DROP TABLE IF EXISTS T_导出测试"));
        db.run(QStringLiteral("CREATE TABLE T_导出测试 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "客户名称 TEXT COLLATE NOCASE, 电话 TEXT COLLATE NOCASE, 金额 REAL, 数量 INTEGER)"));
        Transaction tx(db);
        for (int i = 1; i <= n; ++i)
            db.exec(QStringLiteral("INSERT INTO T_导出测试 (客户名称, 电话, 金额, 数量) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("客户'%1号").arg(i), QStringLiteral("0%1").arg(21000 + i),
                     i == 2 ? QVariant() : QVariant(i + 0.3456), i});
        tx.commit();
    }

    void bindCustomers(ListGrid& grid)
    {
        QVERIFY(grid.bind(env->db(), QStringLiteral("SELECT 序号, 客户名称, 电话, 金额, 数量 FROM T_导出测试 ORDER BY 序号 DESC")));
    }

private slots:
    void initTestCase() { env = std::make_unique<test::TestEnv>(); }
    void cleanupTestCase() { env.reset(); }
    void init() { env->prompt.clear(); }

    void writtenTableReadsBack()
    {
        SheetTable t;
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
        QCOMPARE(r.value(1, 1).typeId(), int(QMetaType::Double));
        QCOMPARE(r.value(1, 1).toDouble(), 12.5);
        QCOMPARE(r.text(2, 1), QStringLiteral("3"));
        QVERIFY(!r.value(2, 2).isValid());
        QVERIFY(!r.value(3, 0).isValid());
        QCOMPARE(r.value(3, 1).toDouble(), -0.25);
        QCOMPARE(r.text(3, 2), QStringLiteral("  空格  "));
        QCOMPARE(r.rows().size(), 4);
        QCOMPARE(r.rows().at(2).size(), 3);
    }

    void headerOnlyForAnEmptyList()
    {
        SheetTable t;
        t.header = {QStringLiteral("A"), QStringLiteral("B")};
        const QString file = out(QStringLiteral("空.xlsx"));
        QVERIFY(writeSheet(file, t));
        SheetReader r;
        QVERIFY(r.open(file));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(0, 1), QStringLiteral("B"));
    }

    void exportOfAListGrid()
    {
        fillCustomers(3);
        ListGrid grid;
        grid.gridModel()->setColumnFormat(QStringLiteral("金额"), QStringLiteral("#0.00"));
        grid.gridModel()->setColumnHidden(QStringLiteral("序号"), true);
        bindCustomers(grid);
        const QString file = out(QStringLiteral("客户资料列表.xlsx"));
        env->prompt.answerFile(file);
        QCOMPARE(exportGridToExcel(grid, QStringLiteral("客户资料列表.xls"), QStringLiteral("KeHu")),
                 ExportResult::Written);

        // The save dialog proposed the .xlsx name; the success message followed.
        QCOMPARE(env->prompt.shown.size(), 2);
        QCOMPARE(env->prompt.shown.at(0).kind, QStringLiteral("save"));
        QCOMPARE(env->prompt.shown.at(0).title, QStringLiteral("另存为EXCEL电子表格"));
        QCOMPARE(env->prompt.shown.at(1).text, QStringLiteral("操作成功！"));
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
        QCOMPARE(r.text(3, 0), QStringLiteral("客户'1号"));
        // A phone number kept as text stays text, leading zero included.
        QCOMPARE(r.value(1, 1).typeId(), int(QMetaType::QString));
        QCOMPARE(r.text(1, 1), QStringLiteral("021003"));
        // The amount as the list shows it, as a number.
        QCOMPARE(r.value(1, 2).typeId(), int(QMetaType::Double));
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
        QVERIFY(grid.rowCount() < n);   // not read whole before the export
        const QString file = out(QStringLiteral("大.xlsx"));
        env->prompt.answerFile(file);
        QCOMPARE(exportGridToExcel(grid, QStringLiteral("大.xls"), QStringLiteral("KeHu")), ExportResult::Written);
        SheetReader r;
        QVERIFY(r.open(file));
        QCOMPARE(r.rowCount(), n + 1);
        QCOMPARE(r.text(n, 0), QStringLiteral("1"));
        QCOMPARE(r.text(1, 1), QStringLiteral("客户'%1号").arg(n));
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancelled") << QString();
        QTest::newRow("proposal handed back") << QStringLiteral("客户资料列表.xlsx");
    }

    void cancelWritesNothing()
    {
        QFETCH(QString, answer);
        fillCustomers(2);
        ListGrid grid;
        bindCustomers(grid);
        const QStringList before = QDir(env->folder()).entryList(QDir::Files);
        env->prompt.answerFile(answer);
        QCOMPARE(exportGridToExcel(grid, QStringLiteral("客户资料列表.xls"), QStringLiteral("KeHu")),
                 ExportResult::Cancelled);
        QCOMPARE(env->prompt.shown.size(), 1);   // the dialog only
        QCOMPARE(QDir(env->folder()).entryList(QDir::Files), before);
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("客户资料列表.xlsx"))));
    }

    void unwritableTargetReportsAnError_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << QStringLiteral("没有的文件夹/客户.xlsx");
        QTest::newRow("a folder") << QStringLiteral("文件夹.xlsx");
    }

    void unwritableTargetReportsAnError()
    {
        QFETCH(QString, target);
        QDir(env->folder()).mkpath(QStringLiteral("文件夹.xlsx"));
        fillCustomers(2);
        ListGrid grid;
        bindCustomers(grid);
        env->prompt.answerFile(out(target));
        QCOMPARE(exportGridToExcel(grid, QStringLiteral("客户资料列表.xls"), QStringLiteral("KeHu")),
                 ExportResult::Failed);
        QCOMPARE(env->prompt.shown.size(), 2);
        const auto& shown = env->prompt.shown.at(1);
        QVERIFY2(shown.text.startsWith(QStringLiteral("出错:KeHu.frm，过程：exportEXCEL,")), qPrintable(shown.text));
        QCOMPARE(shown.title, QStringLiteral("提示"));
        QCOMPARE(shown.icon, Prompt::Critical);
        QVERIFY(!env->prompt.texts().contains(QStringLiteral("操作成功！")));
        QVERIFY(QDir(env->folder()).entryList({QStringLiteral(".~export*")}, QDir::Files | QDir::Hidden).isEmpty());
    }

    void existingFileIsReplacedAndNameGetsItsExtension()
    {
        SheetTable t;
        t.header = {QStringLiteral("新")};
        const QString file = out(QStringLiteral("旧文件.xlsx"));
        writeFile(file, "old content");
        env->prompt.answerFile(file);
        QCOMPARE(exportToExcel(t, QStringLiteral("x.xls"), QStringLiteral("KeHu")), ExportResult::Written);
        SheetReader r;
        QVERIFY(r.open(file));
        QCOMPARE(r.text(0, 0), QStringLiteral("新"));

        env->prompt.answerFile(out(QStringLiteral("无扩展名")));
        QCOMPARE(exportToExcel(t, QStringLiteral("x.xls"), QStringLiteral("KeHu")), ExportResult::Written);
        QVERIFY(QFile::exists(out(QStringLiteral("无扩展名.xlsx"))));
        QCOMPARE(xlsxName(QStringLiteral("按客户(统计).xls")), QStringLiteral("按客户(统计).xlsx"));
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
        QCOMPARE(r.columnCount(), 5);
        QCOMPARE(r.text(0, 0), QStringLiteral("客户名称"));
        QCOMPARE(r.text(0, 1), QStringLiteral("金额"));               // inline string, no reference
        QCOMPARE(r.text(1, 0), QStringLiteral("上海 东方 "));          // rich-text runs joined
        QCOMPARE(r.text(3, 0), QStringLiteral("张三"));                // phonetic run left out
        QCOMPARE(r.value(1, 1).toDouble(), 12.5);
        QCOMPARE(r.text(1, 2), QStringLiteral("2023-03-15"));          // date style
        QCOMPARE(r.text(3, 2), QStringLiteral("2023-03-15 12:00:00"));
        QCOMPARE(r.text(3, 3), QStringLiteral("TRUE"));
        QCOMPARE(r.text(3, 4), QStringLiteral("张三"));                // formula result
        QVERIFY(!r.value(2, 0).isValid());                             // the missing row 3
        QVERIFY(r.selectSheet(QStringLiteral("第二页")));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(0, 0), QStringLiteral("7"));
        QVERIFY(!r.selectSheet(5, &error));
        QVERIFY(!error.isEmpty());
    }

    void readsAnXlsWorkbook()
    {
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

    void filesThatAreNoSpreadsheetFail_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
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
        QCOMPARE(r.errorText(), error);
        QVERIFY(!r.isOpen());
        QCOMPARE(r.rowCount(), 0);
        QCOMPARE(r.sheetCount(), 0);
    }

    void zipWithoutWorkbookFails()
    {
        const QString file = out(QStringLiteral("别的.xlsx"));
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
        QVERIFY(!r.open(out(QStringLiteral("没有.xlsx")), &error));
        QVERIFY(error.startsWith(QStringLiteral("文件不存在")));
    }
};

QTEST_MAIN(TstSheet)
#include "tst_sheet.moc"
