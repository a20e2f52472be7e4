// A database of an older schema, through every road that brings one in: a
// restored backup and a migrated installation work like a fresh database.
#include "TestEnv.h"

#include "admin/HuiFuDB.h"
#include "entry/NoteStore.h"
#include "entry/StagingStore.h"
#include "notes/FormatStore.h"
#include "notes/NoteListStore.h"
#include "notes/NotePrintJob.h"
#include "platform/paths/AppFolder.h"
#include "platform/report/Report.h"
#include "services/FolderServices.h"
#include "services/MainModule.h"
#include "updater/Migration.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace orl;

namespace {

// A note with lines as an older program stored it.
void addOldNote(Database& db, const QString& number)
{
    // The totals agree with the lines added below: twice 1.5 gives the quantity 3, twice 3.75 the
    // amount 7.5.
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 数量, 金额, 单据状态) "
                           "VALUES (?, '甲公司', '2023-05-06', '2023-05-06 08:00:00', 3, 7.5, '未打印')"),
            {number});
    for (int i = 1; i <= 2; ++i)
        db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额) "
                               "VALUES (?, ?, ?, '个', 1.5, 2.5, 3.75)"),
                {number, QStringLiteral("P%1").arg(i), QStringLiteral("旧产品%1").arg(i)});
}

// Keeps the order in which the list's own default query returns the notes, so comparing the result
// also checks the sorting.
QStringList listedNumbers(Database& db)
{
    QStringList out;
    for (const QSqlRecord& r : rows(db, NoteListStore::defaultQuery()))
        out << r.value(QStringLiteral("送货单号")).toString();
    return out;
}

// Saves a new note of one line through the entry window's store.
bool saveNewNote(Database& db, const QString& number)
{
    // A grid row has a cell for every column, and those not set here stay empty.
    GridRow line(col::Count);
    line[col::ChanPinBianHao] = QStringLiteral("P9");
    line[col::ChanPinMingCheng] = QStringLiteral("新产品");
    line[col::DanWei] = QStringLiteral("个");
    line[col::ShuLiang] = QStringLiteral("2");
    line[col::DanJia] = QStringLiteral("1.5");
    line[col::JinE] = QStringLiteral("3");
    // A line not yet stored carries -1 in place of a stored line number.
    line[col::XuHao] = QStringLiteral("-1");
    // The line goes into the staging table first and is then handed to saveDanJu as the grid's
    // content, the same order as in the entry window. Header and line have to agree: 2 times 1.5
    // gives 3.
    StagingStore(db).stage(line, 1, number);
    NoteHeader h;
    h.number = number;
    h.customerName = QStringLiteral("乙公司");
    h.deliveryDate = QStringLiteral("2024-10-01");
    h.createdAt = QStringLiteral("2024-10-01 09:30:00");
    h.creator = QStringLiteral("系统管理员");
    h.quantity = QStringLiteral("2");
    h.amount = QStringLiteral("3.00");
    h.capitals = QStringLiteral("叁元整");
    return NoteStore(db).saveDanJu(h, {line}, false, QStringLiteral("1")).saved();
}

} // namespace

class TstOldDatabases : public QObject {
    Q_OBJECT
private slots:
    void restoredBaseSchemaBackupListsAndSavesNotes();
    void migratedDatabaseWithoutFormatsPrintsANote();
};

void TstOldDatabases::restoredBaseSchemaBackupListsAndSavesNotes()
{
    test::TestEnv env;
    const QString backup = env.path(QStringLiteral("数据备份_2015-09-26_14点05分33秒.dat"));
    test::writeOldDatabase(backup, QString());
    {
        // A second connection under its own name, so the shared one is not touched. The block ends
        // it before the restore reads the file.
        Database old(QStringLiteral("old"));
        QVERIFY(old.open(backup));
        addOldNote(old, QStringLiteral("OLD-1"));
    }

    HuiFuDB w;
    // The path is put straight into the field, so no file dialog comes up.
    w.txtFilePath()->setText(backup);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    // The first message is skipped and exactly one more must follow, the success. An additional
    // error message would make the lists differ.
    QCOMPARE(env.prompt.texts().mid(1), QStringList{QStringLiteral("恢复数据成功！")});

    env.prompt.clear();
    Database& db = conn();
    // Only the note from the backup is listed, so the restored data took the place of what was
    // there before.
    QCOMPARE(listedNumbers(db), QStringList{QStringLiteral("OLD-1")});
    QVERIFY(saveNewNote(db, QStringLiteral("202410-001")));
    // The later note must come first, so this also checks the order of the list on the restored
    // database.
    QCOMPARE(listedNumbers(db), (QStringList{QStringLiteral("202410-001"), QStringLiteral("OLD-1")}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T_开单_明细 WHERE 送货单号 = '202410-001'")).toInt(), 1);
    QVERIFY2(env.prompt.shown.isEmpty(), qPrintable(env.prompt.texts().join(QLatin1Char('|'))));
}

// An installation migrated by update prints its notes with the shipped
// formats, as a fresh database does.
void TstOldDatabases::migratedDatabaseWithoutFormatsPrintsANote()
{
    // The printed text can only be read back with this external tool; without it the test is
    // skipped and does not fail.
    if (!test::havePdfToText())
        QSKIP("pdftotext is not installed");
    // This test opens the shared connection itself, on the old file it writes below.
    test::TestEnv env(false);
    const QString file = env.path(QStringLiteral("db.mdb"));
    test::writeOldDatabase(file, QString());
    QVERIFY(conn().open(file));
    addOldNote(conn(), QStringLiteral("OLD-7"));
    // Makes sure the old database starts without formats, so the one found below can only have
    // come from update_db.
    QCOMPARE(conn().scalar(QStringLiteral("SELECT count(*) FROM DT_打印格式")).toInt(), 0);
    QString error;
    QVERIFY2(schema::update_db(conn(), &error), qPrintable(error));

    mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
    QVERIFY(QDir().mkpath(mainState().strTemplatePath));
    const auto format = FormatStore(conn()).findByName(QStringLiteral("送货单"));
    // Has to stand before the lines that use format->, which need a value to be there.
    QVERIFY(format);
    // The print job is given the format by name only, so its file is written under that name into
    // the template folder. The folder path ends in a slash because the name is simply appended.
    QVERIFY(writeWholeFile(mainState().strTemplatePath + format->name, *FormatStore(conn()).readFile(format->id)));

    NotePrintJob job(conn(), QStringLiteral("OLD-7"), format->name, false);
    const QString pdf = env.path(QStringLiteral("note.pdf"));
    // The redirect is static and holds for every report. It is taken back right after printing and
    // before the result is checked, because a failed QVERIFY leaves the function at once and would
    // leave it set.
    report::Report::setPrintRedirect(pdf);
    const bool printed = job.print(false);
    report::Report::setPrintRedirect(QString());
    QVERIFY(printed);
    const QString text = test::pdfText(pdf);
    for (const QString& s : {QStringLiteral("OLD-7"), QStringLiteral("旧产品1"), QStringLiteral("旧产品2")})
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    // The note was added as 未打印, so printing must also have written the new state back.
    QCOMPARE(conn().scalar(QStringLiteral("SELECT 单据状态 FROM T_开单_主信息 WHERE 送货单号 = 'OLD-7'")).toString(),
             QStringLiteral("已打印"));
    QVERIFY2(env.prompt.shown.isEmpty(), qPrintable(env.prompt.texts().join(QLatin1Char('|'))));
}

QTEST_MAIN(TstOldDatabases)
#include "tst_olddatabases.moc"
