// The spreadsheet export of a list window whose list is read block by block:
// the whole list or nothing. A read that stops part-way writes no file (an
// earlier file of the chosen name keeps its bytes), says no success and
// names the read error.
#include "TestEnv.h"

#include "platform/grid/ListGrid.h"
#include "platform/grid/ListGridModel.h"
#include "platform/sheet/SheetReader.h"
#include "services/SheetExportDialog.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace orl;

namespace {

constexpr int kRows = 300;

// kRows numbered rows in order; the quantity of row stopAt cannot be read
// (an integer overflow met while the rows are stepped through), none when
// stopAt is 0.
QString listQuery(int stopAt)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "SELECT i AS 序号, '客户' || i AS 客户名称, %2 AS 数量 FROM n")
        .arg(kRows)
        .arg(test::unreadableAt(QStringLiteral("i"), stopAt, QStringLiteral("i * 1.5")));
}

// The data rows of a written sheet; -1 when there is none.
int dataRowsOf(const QString& file)
{
    SheetReader r;
    return r.open(file) ? r.rowCount() - 1 : -1;
}

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstSheetExport : public QObject {
    Q_OBJECT
private slots:
    void listReadPartWayExportsNothing_data();
    void listReadPartWayExportsNothing();
};

void TstSheetExport::listReadPartWayExportsNothing_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("read whole: every row written") << 0 << false;
    QTest::newRow("stops at the last row") << kRows << false;
    QTest::newRow("stops at the last row, file there before") << kRows << true;
    QTest::newRow("stops in a later block, file there before") << 120 << true;
}

void TstSheetExport::listReadPartWayExportsNothing()
{
    QFETCH(int, stopAt);
    QFETCH(bool, earlierFile);
    test::TestEnv env;
    ListGrid grid;
    grid.gridModel()->setBlockSize(50);
    QVERIFY(grid.bind(env.db(), listQuery(stopAt)));
    QVERIFY(grid.rowCount() < kRows);   // not read whole before the export

    const QString target = env.path(QStringLiteral("送货单列表.xlsx"));
    const QByteArray earlier("an earlier export");
    if (earlierFile)
        test::writeFile(target, earlier);
    // Were a file asked for, this is the one.
    env.prompt.answerFile(target);
    const ExportResult result = exportGridToExcel(grid, QStringLiteral("送货单列表.xls"), QStringLiteral("SongHuoDanList"));

    if (stopAt == 0) {
        QCOMPARE(result, ExportResult::Written);
        QCOMPARE(env.prompt.texts(QStringLiteral("message")), QStringList{exportDoneText(target)});
        SheetReader r;
        QString error;
        QVERIFY2(r.open(target, &error), qPrintable(error));
        QCOMPARE(r.rowCount(), kRows + 1);
        QCOMPARE(r.text(kRows, 1), QStringLiteral("客户%1").arg(kRows));
        return;
    }
    QVERIFY2(result == ExportResult::Failed,
             qPrintable(QStringLiteral("the export went on: it said %1 and wrote %2 of %3 rows")
                            .arg(env.prompt.texts().join(QStringLiteral(" | ")))
                            .arg(dataRowsOf(target))
                            .arg(kRows)));
    // One message, and no file asked for: nothing is to be written.
    QCOMPARE(env.prompt.shown.size(), 1);
    const ScriptedPrompt::Shown& shown = env.prompt.shown.first();
    QCOMPARE(shown.kind, QStringLiteral("message"));
    QVERIFY2(shown.text.startsWith(QStringLiteral("出错:SongHuoDanList.frm，过程：add_row,列表没有读完（")),
             qPrintable(shown.text));
    QVERIFY2(shown.text.contains(QStringLiteral("integer overflow")), qPrintable(shown.text));
    QVERIFY2(shown.text.endsWith(QStringLiteral("），没有导出任何内容。")), qPrintable(shown.text));
    QCOMPARE(shown.title, QStringLiteral("提示"));
    QCOMPARE(shown.icon, Prompt::Critical);
    QVERIFY(!env.prompt.texts().contains(exportDoneText(target)));
    if (earlierFile)
        QCOMPARE(bytesOf(target), earlier);
    else
        QVERIFY(!QFileInfo::exists(target));
    // No half-written file beside it either.
    QCOMPARE(QDir(env.folder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("export")), QStringList());
}

QTEST_MAIN(TstSheetExport)
#include "tst_sheetexport.moc"
