// Migration of older databases: steps in order, only the later ones, rows
// and values kept, one transaction per step, stop at the first failure.
#include "TestEnv.h"

#include "platform/db/Database.h"
#include "services/VersionInfo.h"
#include "updater/Migration.h"
#include "updater/Schema.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace orl;

namespace {

using Rows = QList<QVariantList>;

// Reads the named columns of all rows as plain values, so a table can be compared before and after
// a migration with one QCOMPARE. ORDER BY rowid makes the order repeatable. Table and column names
// are pasted into the SQL because SQLite can bind values but not identifiers, so pass fixed names
// here.
Rows dump(Database& db, const QString& table, const QStringList& columns)
{
    Rows out;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QStringLiteral(", ")), table))) {
        QVariantList row;
        for (int i = 0; i < r.count(); ++i)
            row << r.value(i);
        out << row;
    }
    return out;
}

// Works for views as well as tables; the tests use it on the DV_ views too. The name goes into the
// SQL unquoted.
int count(Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

QString declaredType(Database& db, const QString& table, const QString& column)
{
    return db.scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"), {table, column})
        .toString();
}

// True when table has an index whose leading column is column.
bool hasIndexLeadingWith(Database& db, const QString& table, const QString& column)
{
    // seqno 0 is the first column of an index. An index on (a, b) therefore counts for a but not
    // for b, because SQLite can't seek on b alone through it.
    return db.scalar(QStringLiteral("SELECT count(*) FROM pragma_index_list(?) AS l "
                                    "JOIN pragma_index_info(l.name) AS i ON i.seqno = 0 WHERE i.name = ?"),
                     {table, column})
               .toInt()
        > 0;
}

// The seeks the per-note, per-keystroke and per-pick queries rely on.
const QList<QStringList> kIndexedColumns{
    {QStringLiteral("T_开单_明细"), QStringLiteral("送货单号")},
    {QStringLiteral("T_开单_明细"), QStringLiteral("产品编号")},
    {QStringLiteral("T_开单_主信息"), QStringLiteral("送货单号")},
    {QStringLiteral("T_开单_主信息"), QStringLiteral("送货日期")},
    {QStringLiteral("T_开单_主信息"), QStringLiteral("客户名称")},
    {QStringLiteral("T_开单_明细_temp"), QStringLiteral("送货单号")},
    {QStringLiteral("DT_客户档案"), QStringLiteral("客户名称")},
    {QStringLiteral("DT_产品档案"), QStringLiteral("产品名称")},
    {QStringLiteral("DT_客户单价"), QStringLiteral("客户编码")},
    {QStringLiteral("消费概表"), QStringLiteral("YongHuID")},
    {QStringLiteral("消费概表"), QStringLiteral("id")},
};

// The columns the line tables have before any step runs. Dumps name them explicitly because the
// migration adds others, such as 折扣, and a dump of all columns would then differ without any row
// having changed. The order matters: position 6 is 数量, which a test reads by index.
const QStringList kBaseLineColumns{QStringLiteral("序号"), QStringLiteral("送货单号"), QStringLiteral("产品编号"),
                                   QStringLiteral("产品名称"), QStringLiteral("规格"), QStringLiteral("单位"),
                                   QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"),
                                   QStringLiteral("备注"), QStringLiteral("成本价"), QStringLiteral("产品类别")};

// The schema and every row of every table, as texts: read without writing.
QStringList snapshot(const QString& file)
{
    // Opens its own connection, so callers close theirs first to compare what is really in the
    // file. A file that can't be opened gives a one-entry list instead of a test failure; two such
    // lists could compare equal, which is why the caller also checks the size of the first one.
    Database db;
    QString error;
    if (!db.openReadOnly(file, &error))
        return {QStringLiteral("unreadable: ") + error};
    QStringList out;
    // The four texts go into one arg() call, which fills all markers in a single pass. Chained
    // calls would also replace a %1 that happened to occur inside a stored SQL text.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                                      "ORDER BY type, name")))
        out << QStringLiteral("%1|%2|%3|%4").arg(r.value(0).toString(), r.value(1).toString(),
                                                  r.value(2).toString(), r.value(3).toString());
    for (const QSqlRecord& t :
         db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        const QString table = t.value(0).toString();
        // Tables with AUTOINCREMENT keep their counters in sqlite_sequence, which sqlite_master
        // lists as a table too, so a changed counter also shows up here. The query relies on each
        // table having a rowid.
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table))) {
            QStringList values{table};
            // The type name goes in front of the value so that a change of storage is seen even
            // when the text is the same, for example integer 4 turned into real 4.
            for (int i = 0; i < r.count(); ++i)
                values << QStringLiteral("%1:%2").arg(QString::fromLatin1(r.value(i).typeName()), r.value(i).toString());
            out << values.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Fills an old database with notes headers and notes * linesEach lines. The counts are what
// wholeVersionOf is later given to check against, so 20 notes with 3 lines each must be checked as
// 20 and 60.
void addNotes(Database& db, int notes, int linesEach)
{
    // One transaction around all inserts; without it SQLite would commit each row on its own,
    // which is very slow for the 12000 rows of the kill test.
    Transaction tx(db);
    for (int n = 0; n < notes; ++n) {
        // Padding to six digits keeps the numbers distinct and of equal length: n = 7 gives
        // 2023000007. Each line carries the number of its header, so the view that joins the two
        // finds a header for every line.
        const QString number = QStringLiteral("2023%1").arg(n, 6, 10, QLatin1Char('0'));
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 送货日期, 数量, 金额) VALUES (?, ?, ?, ?, ?)"),
                {number, QStringLiteral("客户%1").arg(n % 50), QStringLiteral("2023-05-06"), linesEach, linesEach * 2.5});
        for (int i = 0; i < linesEach; ++i)
            db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品编号, 产品名称, 数量, 单价, 金额) "
                                   "VALUES (?, ?, ?, 1.5, 2.5, 3.75)"),
                    {number, QStringLiteral("P%1").arg(i), QStringLiteral("产品%1").arg(i)});
    }
    tx.commit();
}

// What a killed migration left: "" (the old database whole), "2.4" (the
// migrated one whole) or a description of what is broken.
QString wholeVersionOf(const QString& file, int notes, int lines)
{
    // Uses open and not openReadOnly: after a kill SQLite may have to roll back a leftover journal
    // first, and that needs write access to the file.
    Database db;
    QString error;
    if (!db.open(file, &error))
        return QStringLiteral("does not open: ") + error;
    if (db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok"))
        return QStringLiteral("damaged");
    const QString version = schema::readVersion(db);
    // Checked before looking at the version, because the row counts must be the same whether the
    // old or the migrated database was left.
    if (count(db, QStringLiteral("T_开单_主信息")) != notes || count(db, QStringLiteral("T_开单_明细")) != lines)
        return QStringLiteral("rows lost at version ") + version;
    const bool hasViews = db.tableExists(QStringLiteral("DV_送货单列表")) && db.tableExists(QStringLiteral("DV_统计基表"));
    // An empty version is only accepted as the old database if parts that the migration adds are
    // absent as well. Otherwise a commit that wrote the new parts but not the version row would
    // pass as untouched.
    if (version.isEmpty()) {
        if (db.tableExists(QStringLiteral("DT_单据参数")) || hasViews
            || db.columnExists(QStringLiteral("T_开单_主信息"), QStringLiteral("送货方式"))
            || count(db, QStringLiteral("DT_打印格式")) != 0)
            return QStringLiteral("old version with new parts");
        return version;
    }
    // Any version in between, such as 2.2, means that some steps were committed without the rest.
    // The whole run has to be one unit, so that counts as broken.
    if (version != QLatin1String("2.4"))
        return QStringLiteral("part-way at ") + version;
    // Checks something from each kind of change: views, default rows, indexes and the rebuilt
    // column type. The list view has one row per header and the statistics view one row per line,
    // which is why they are compared with notes and lines.
    if (!hasViews || count(db, QStringLiteral("DV_送货单列表")) != notes || count(db, QStringLiteral("DV_统计基表")) != lines
        || count(db, QStringLiteral("DT_单据参数")) != 20 || count(db, QStringLiteral("DT_打印格式")) != 2
        || !hasIndexLeadingWith(db, QStringLiteral("T_开单_明细"), QStringLiteral("送货单号"))
        || declaredType(db, QStringLiteral("T_开单_明细"), QStringLiteral("数量")) != QLatin1String("REAL"))
        return QStringLiteral("2.4 without all its parts");
    return version;
}

// Set by the kill test for the process it starts and read in main. When it holds a file name, this
// program migrates that file instead of running the tests, so it must not be set in the
// environment of a normal run.
const char* const kChildVariable = "ORL_MIGRATION_CHILD";

// The child process of the kill test: migrates one file and ends.
int migrateInChild(const QString& file)
{
    // The exit code tells the parent what happened: 0 migrated, 1 the update reported a failure, 2
    // the file did not open.
    Database db;
    if (!db.open(file))
        return 2;
    return schema::updateDatabase(db).ok ? 0 : 1;
}

} // namespace

// Qt Test runs the private slots as tests and calls init and cleanup around each of them, and
// again around each data row. Every row therefore starts in an empty directory of its own, and no
// database is carried over from one case to the next.
class TestMigration : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void versionText_data();
    void versionText();
    void baseSchemaMigratesKeepingEveryRow();
    void runsOnlyTheLaterSteps_data();
    void runsOnlyTheLaterSteps();
    void missingVersionRowUsesFallbackAndIsWritten();
    void failedStepRollsBackEverything();
    void failureAtTheEndLeavesTheDatabaseAsItWas_data();
    void failureAtTheEndLeavesTheDatabaseAsItWas();
    void killAtAnyMomentLeavesOldOrNewVersion();
    void failedRebuildStepKeepsLinesAsTheyWere();
    void stepOnMigratedDatabaseFailsAndChangesNothing();
    void unreadableVersionRunsNoStep_data();
    void unreadableVersionRunsNoStep();
    void indexesOnFreshAndMigratedDatabases_data();
    void indexesOnFreshAndMigratedDatabases();
    void consumptionNumbersUniqueUnlessAlreadyDoubled_data();
    void consumptionNumbersUniqueUnlessAlreadyDoubled();

private:
    // A database at the base schema (version ""), on its own connection.
    Database& baseDatabase();
    // A database brought to version by running the steps up to it.
    Database& databaseAt(const QString& version);

    // The directory is declared before the database on purpose: members are destroyed in reverse
    // order, so the connection closes before its file is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

void TestMigration::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestMigration::cleanup()
{
    // Database first, directory second. While the connection is open, Windows refuses to delete
    // the file and the directory would stay behind.
    m_db.reset();
    m_dir.reset();
}

// The returned reference points into m_db, so it is valid until cleanup or until m_db is replaced.
// Failures end in qFatal because the QVERIFY macros return without a value and can't be used in a
// function that returns a reference.
Database& TestMigration::baseDatabase()
{
    m_db = std::make_unique<Database>();
    QString error;
    if (!m_db->create(m_dir->filePath(QStringLiteral("db.mdb")), &error))
        qFatal("create: %s", qPrintable(error));
    schema::createBaseSchema(*m_db);
    return *m_db;
}

// Runs the steps directly and not through updateDatabase, so what the update adds outside the
// steps, such as the indexes, is not there yet. Tests that need it create it themselves or check
// that it appears later.
Database& TestMigration::databaseAt(const QString& version)
{
    Database& db = baseDatabase();
    for (const schema::MigrationStep& step : schema::migrationSteps()) {
        // Stops at the first step later than the wanted version, which relies on the list being in
        // ascending order. For 2.2 the steps 2.0 and 2.2 run and 2.3 ends the loop.
        if (compareVersions(step.version, version) > 0)
            break;
        QString error;
        if (!step.run(db, &error))
            qFatal("step %s: %s", qPrintable(step.version), qPrintable(error));
    }
    return db;
}

// The empty text is valid because it is what a base database reports. Otherwise the text has to be
// numbers separated by dots, with nothing before, after or missing.
void TestMigration::versionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("2.4") << "2.4" << true;
    QTest::newRow("2.10") << "2.10" << true;
    QTest::newRow("3") << "3" << true;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("trailing dot") << "2." << false;
    QTest::newRow("suffix") << "2.4a" << false;
    QTest::newRow("negative") << "-2.4" << false;
}

void TestMigration::versionText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(schema::isVersionText(text), valid);
}

// Fills a base database, dumps each table, migrates through all steps and compares the dumps. The
// later checks cover what a dump can't show: column types, storage class, key counter, collation,
// default rows, views and indexes.
void TestMigration::baseSchemaMigratesKeepingEveryRow()
{
    Database& db = baseDatabase();
    QCOMPARE(schema::readVersion(db), QString());
    QVERIFY(!db.tableExists(QStringLiteral("DT_单据参数")));

    // Stored rows of an old installation, with decimal quantities.
    db.exec(QStringLiteral("INSERT INTO 用户表 (YongHuMing, MiMa) VALUES ('王五', 'secret')"));
    db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (2, 3, '1')"));
    db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 地址, 拼音码) VALUES ('甲公司', '某路1号', 'JGS')"));
    db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称, 单价, 成本价, 状态) VALUES "
                           "('P1', '螺丝', 10.25, 6.5, '有效')"));
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 数量, 金额, 制单时间, 客户名称, 送货日期, 单据状态) "
                           "VALUES ('202403-001', 6.5, 65.5, '2024-03-05 09:10:11', '甲公司', '2024-03-06', '未打印')"));
    const QString line = QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 单位, 数量, 单价, "
                                        "金额, 备注, 成本价, 产品类别) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db.exec(line, {QStringLiteral("202403-001"), QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("M6"),
                   QStringLiteral("个"), 2.5, 10.25, 25.63, QStringLiteral("急"), 6.5, QStringLiteral("五金")});
    // The quantity 4 is bound as an integer on purpose; this is the line whose storage class is
    // checked after the migration.
    db.exec(line, {QStringLiteral("202403-001"), QStringLiteral("P2"), QStringLiteral("垫片"), QString(),
                   QStringLiteral("片"), 4, 10.0, 40.0, QString(), 0, QString()});
    db.exec(line, {QStringLiteral("202403-001"), QStringLiteral("P3"), QStringLiteral("删掉的"), QString(), QString(),
                   1, 1.0, 1.0, QString(), 0, QString()});
    db.exec(QStringLiteral("DELETE FROM T_开单_明细 WHERE 产品编号 = 'P3'"));  // key 3 must stay used
    const QString staged = QStringLiteral("INSERT INTO T_开单_明细_temp (序号, 行号, 送货单号, 产品编号, 产品名称, 数量, "
                                          "单价, 金额, 成本价) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // These two staged rows carry a negative key, a negative 行号 and nulls in most columns. The
    // rebuild of the table has to copy them as they are, without renumbering them or filling in
    // defaults.
    db.exec(staged, {-1, 3, QStringLiteral("202403-001"), QStringLiteral("P1"), QStringLiteral("螺丝"), 0.75, 10.25,
                     7.69, 0});
    db.exec(staged, {2, -1, QStringLiteral("202403-001"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                     QVariant()});

    const QStringList stagedColumns = QStringList{QStringLiteral("行号")} + kBaseLineColumns;
    const Rows linesBefore = dump(db, QStringLiteral("T_开单_明细"), kBaseLineColumns);
    const Rows stagedBefore = dump(db, QStringLiteral("T_开单_明细_temp"), stagedColumns);
    // The column lists are taken before the update and used again after it. The migration adds
    // columns to these three tables, so asking for the columns again would give wider rows that
    // never match.
    const QStringList headerColumns = db.columns(QStringLiteral("T_开单_主信息"));
    const QStringList customerColumns = db.columns(QStringLiteral("DT_客户档案"));
    const QStringList productColumns = db.columns(QStringLiteral("DT_产品档案"));
    const Rows headerBefore = dump(db, QStringLiteral("T_开单_主信息"), headerColumns);
    const Rows customersBefore = dump(db, QStringLiteral("DT_客户档案"), customerColumns);
    const Rows productsBefore = dump(db, QStringLiteral("DT_产品档案"), productColumns);
    // For users and rights the columns are read afresh on both sides, so here the comparison also
    // fails if a step adds a column.
    const Rows usersBefore = dump(db, QStringLiteral("用户表"), db.columns(QStringLiteral("用户表")));
    const Rows rightsBefore = dump(db, QStringLiteral("权限表"), db.columns(QStringLiteral("权限表")));
    // Guards the comparisons below: two empty dumps would be equal as well. Three lines were
    // inserted and one deleted, which leaves two.
    QCOMPARE(linesBefore.size(), 2);
    QCOMPARE(linesBefore.first().at(6).toDouble(), 2.5);

    const schema::UpdateResult r = schema::updateDatabase(db);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.versionBefore, QString());
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // list at its commas into further macro arguments.
    QCOMPARE(r.stepsRun, (QStringList{QStringLiteral("2.0"), QStringLiteral("2.2"), QStringLiteral("2.3"),
                                      QStringLiteral("2.4")}));
    QCOMPARE(schema::readVersion(db), QStringLiteral("2.4"));

    // Every row and value stays; the quantity is now a REAL column.
    QCOMPARE(dump(db, QStringLiteral("T_开单_明细"), kBaseLineColumns), linesBefore);
    QCOMPARE(dump(db, QStringLiteral("T_开单_明细_temp"), stagedColumns), stagedBefore);
    QCOMPARE(dump(db, QStringLiteral("T_开单_主信息"), headerColumns), headerBefore);
    QCOMPARE(dump(db, QStringLiteral("DT_客户档案"), customerColumns), customersBefore);
    QCOMPARE(dump(db, QStringLiteral("DT_产品档案"), productColumns), productsBefore);
    QCOMPARE(dump(db, QStringLiteral("用户表"), db.columns(QStringLiteral("用户表"))), usersBefore);
    QCOMPARE(dump(db, QStringLiteral("权限表"), db.columns(QStringLiteral("权限表"))), rightsBefore);
    QCOMPARE(declaredType(db, QStringLiteral("T_开单_明细"), QStringLiteral("数量")), QStringLiteral("REAL"));
    QCOMPARE(declaredType(db, QStringLiteral("T_开单_明细_temp"), QStringLiteral("数量")), QStringLiteral("REAL"));
    // The comparison of the dumps can't catch this, since QVariant treats integer 4 and real 4.0
    // as equal. typeof() shows that the value was really converted by the new column type.
    QCOMPARE(db.scalar(QStringLiteral("SELECT typeof(数量) FROM T_开单_明细 WHERE 产品编号 = 'P2'")).toString(),
             QStringLiteral("real"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT 数量 FROM T_开单_明细_temp WHERE 序号 = -1")).toDouble(), 0.75);
    // 折扣 is a new column. Existing lines get NULL there and not a made-up value.
    QVERIFY(db.scalar(QStringLiteral("SELECT 折扣 FROM T_开单_明细 WHERE 产品编号 = 'P1'")).isNull());

    // The line key keeps counting past the deleted line, and text still
    // compares without regard to case after the rebuild.
    db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 数量) VALUES ('202403-001', 1.5)"));
    // Keys 1 and 2 are in use and 3 belonged to the deleted line. A rebuild that copied the rows
    // but lost the counter would hand out 3 again; 4 shows that the counter was carried over.
    QCOMPARE(db.lastInsertId(), qint64(4));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T_开单_明细 WHERE 产品编号 = 'p1'")).toInt(), 1);

    QCOMPARE(count(db, QStringLiteral("DT_单据参数")), 20);
    QCOMPARE(count(db, QStringLiteral("DT_表字段")), 27);
    QCOMPARE(count(db, QStringLiteral("DT_打印参数")), 4);
    QVERIFY(db.columnExists(QStringLiteral("DT_客户档案"), QStringLiteral("客户编码")));
    QVERIFY(db.columnExists(QStringLiteral("T_开单_主信息"), QStringLiteral("送货方式")));
    QVERIFY(db.columnExists(QStringLiteral("DT_产品档案"), QStringLiteral("备用字段7")));
    // Three rows: the lines P1 and P2 and the line just inserted, which belongs to the same note.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM DV_统计基表")).toInt(), 3);
    // The lines now add up to 2.5 + 4 + 1.5 = 8, yet the view still gives 6.5: it shows the
    // quantity stored in the header and not a sum over the lines.
    QCOMPARE(db.scalar(QStringLiteral("SELECT 数量 FROM DV_送货单列表")).toDouble(), 6.5);
    // Numbering reads the index of the note number alone, also after the
    // header rebuild.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                      "AND tbl_name = 'T_开单_主信息' AND sql LIKE '%送货单号%'")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The starting version itself must not be among the expected steps: from 2.2 the run begins with
// 2.3, and from 2.4 nothing is left to run.
void TestMigration::runsOnlyTheLaterSteps_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("expectedSteps");
    QTest::newRow("2.0") << "2.0" << QStringList{"2.2", "2.3", "2.4"};
    QTest::newRow("2.2") << "2.2" << QStringList{"2.3", "2.4"};
    QTest::newRow("2.3") << "2.3" << QStringList{"2.4"};
    QTest::newRow("2.4") << "2.4" << QStringList{};
}

void TestMigration::runsOnlyTheLaterSteps()
{
    QFETCH(QString, version);
    QFETCH(QStringList, expectedSteps);
    Database& db = databaseAt(version);
    QCOMPARE(schema::readVersion(db), version);
    // Written before the update, so that each starting version also has a line with a decimal
    // quantity to carry through the remaining steps.
    db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 数量) VALUES ('N1', 2.5)"));

    const schema::UpdateResult r = schema::updateDatabase(db);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.stepsRun, expectedSteps);
    QCOMPARE(r.versionAfter, QStringLiteral("2.4"));
    QCOMPARE(schema::readVersion(db), QStringLiteral("2.4"));
    // No default row twice: the earlier steps did not run again.
    QCOMPARE(count(db, QStringLiteral("DT_单据参数")), 20);
    QCOMPARE(count(db, QStringLiteral("DT_表字段")), 27);
    QCOMPARE(count(db, QStringLiteral("DT_打印参数")), 4);
    QCOMPARE(db.scalar(QStringLiteral("SELECT 数量 FROM T_开单_明细 WHERE 送货单号 = 'N1'")).toDouble(), 2.5);
    QVERIFY(db.tableExists(QStringLiteral("DV_送货单列表")));
    QVERIFY(db.tableExists(QStringLiteral("DV_统计基表")));

    // A second run finds nothing to do.
    const schema::UpdateResult again = schema::updateDatabase(db);
    // Having nothing to do counts as success, so a program may call the update at each start.
    QVERIFY(again.ok);
    QVERIFY(again.stepsRun.isEmpty());
}

void TestMigration::missingVersionRowUsesFallbackAndIsWritten()
{
    Database& db = databaseAt(QStringLiteral("2.2"));
    db.exec(QStringLiteral("DELETE FROM 版本号"));
    QCOMPARE(schema::readVersion(db, QStringLiteral("2.2")), QStringLiteral("2.2"));

    QString error;
    // Without the fallback the database would look like a base database and the update would begin
    // with step 2.0, which fails on a database that already has its parts.
    const schema::UpdateResult r = schema::updateDatabase(db, QStringLiteral("2.2"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.stepsRun, (QStringList{QStringLiteral("2.3"), QStringLiteral("2.4")}));
    // The steps record the version even though the row was missing.
    QCOMPARE(count(db, QStringLiteral("版本号")), 1);
    QCOMPARE(schema::readVersion(db), QStringLiteral("2.4"));
    // With a row present the exchange file's value does not count.
    QVERIFY(schema::update_db(db, &error, QStringLiteral("")));
    // If the empty fallback had won over the stored row, the update above would have started again
    // at step 2.0 and failed.
    QCOMPARE(schema::readVersion(db, QString()), QStringLiteral("2.4"));
}

void TestMigration::failedStepRollsBackEverything()
{
    // An installation whose customers already have a 客户编码 column: step
    // 2.0 runs, step 2.2 creates its two tables, then fails on that column.
    Database& db = baseDatabase();
    db.exec(QStringLiteral("ALTER TABLE DT_客户档案 ADD COLUMN 客户编码 TEXT COLLATE NOCASE"));

    QString error;
    // Two runs in a row through the two entry points. The second one meets the same obstacle in
    // the same step, which already suggests that the first left nothing behind.
    QVERIFY(!schema::update_db(db, &error));
    QVERIFY(error.contains(QStringLiteral("2.2")));
    QVERIFY(error.contains(QStringLiteral("客户编码")));

    const schema::UpdateResult r = schema::updateDatabase(db);
    QVERIFY(!r.ok);
    QCOMPARE(r.failedStep, QStringLiteral("2.2"));
    // Step 2.0 did run, but its work was rolled back together with the failing step. stepsRun
    // lists the steps that took effect, so it has to be empty.
    QVERIFY(r.stepsRun.isEmpty());
    QCOMPARE(r.versionAfter, QString());

    // Nothing of step 2.0 stays either: the database is as it was.
    QCOMPARE(schema::readVersion(db), QString());
    QVERIFY(!db.tableExists(QStringLiteral("DT_单据参数")));
    QVERIFY(!db.columnExists(QStringLiteral("T_开单_明细"), QStringLiteral("折扣")));
    QVERIFY(!db.tableExists(QStringLiteral("DT_客户单价")));
    QVERIFY(!db.tableExists(QStringLiteral("DV_统计基表")));
    // A transaction left open would take in whatever the caller writes next and hold the lock on
    // the file.
    QVERIFY(!db.inTransaction());
}

// Each row gives a starting version, an SQL statement that makes the migration fail at a late
// point, and one that takes the obstacle away again for the second run.
void TestMigration::failureAtTheEndLeavesTheDatabaseAsItWas_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("inject");
    QTest::addColumn<QString>("remove");
    // The WHEN clause lets other version values through, so the failure comes when 2.4 is written,
    // after the earlier steps have done their work.
    const QString versionRow = QStringLiteral(
        "CREATE TRIGGER fail_here BEFORE UPDATE ON 版本号 WHEN NEW.BanBenHao = '2.4' "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    const QString formats = QStringLiteral("CREATE TRIGGER fail_here BEFORE INSERT ON DT_打印格式 "
                                           "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    const QString dropTrigger = QStringLiteral("DROP TRIGGER fail_here");
    QTest::newRow("version row of the last step, from the base schema") << "" << versionRow << dropTrigger;
    QTest::newRow("version row of the last step, from 2.3") << "2.3" << versionRow << dropTrigger;
    // Here the obstacle is a column that the step itself wants to add; SQLite refuses a second
    // column of the same name.
    QTest::newRow("last statement of the last step") << "2.3"
        << "ALTER TABLE DT_产品档案 ADD COLUMN 备用字段7 TEXT" << "ALTER TABLE DT_产品档案 DROP COLUMN 备用字段7";
    QTest::newRow("shipped formats after the views") << "" << formats << dropTrigger;
}

// Whatever fails, the file is byte for byte the old database, version
// included; once the cause is gone the next run completes the migration.
void TestMigration::failureAtTheEndLeavesTheDatabaseAsItWas()
{
    QFETCH(QString, version);
    QFETCH(QString, inject);
    QFETCH(QString, remove);
    const QString file = m_dir->filePath(QStringLiteral("old.mdb"));
    test::writeOldDatabase(file, version);
    {
        // The block closes the connection before the file is hashed, so that no change is still
        // waiting outside the main file. The obstacle goes in here as well and is thus part of the
        // state that must be preserved.
        Database db;
        QVERIFY(db.open(file));
        addNotes(db, 20, 3);
        db.exec(inject);
    }
    const QByteArray bytes = test::hashOf(file);
    const QStringList before = snapshot(file);
    // The 20 headers and 60 lines alone make 80 entries, and the schema adds more. An unreadable
    // file would give just one.
    QVERIFY(before.size() > 80);
    {
        Database db;
        QVERIFY(db.open(file));
        const schema::UpdateResult r = schema::updateDatabase(db);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(r.versionAfter, version);
        QVERIFY(r.stepsRun.isEmpty());
        QVERIFY(!db.inTransaction());
        QCOMPARE(schema::readVersion(db), version);
    }
    // The snapshot is compared before the hash because it names the entry that differs, while the
    // hash can only say that something does. The hash is stricter: it also covers changes that
    // leave the rows and the schema alike.
    QCOMPARE(snapshot(file), before);
    QCOMPARE(test::hashOf(file), bytes);

    Database db;
    QVERIFY(db.open(file));
    // The same file is used again, not a new copy. This shows that a failed run does not stand in
    // the way of a later one.
    db.exec(remove);
    const schema::UpdateResult r = schema::updateDatabase(db);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.versionBefore, version);
    QCOMPARE(r.versionAfter, QStringLiteral("2.4"));
    // wholeVersionOf opens the file on a connection of its own, so this one is closed first.
    db.close();
    QCOMPARE(wholeVersionOf(file, 20, 60), QStringLiteral("2.4"));
}

// A kill at any moment of the migration (a child process migrates, the test
// kills it after a delay spread over the migration's run time) leaves the
// old database or the migrated one, each whole; never one part-way.
void TestMigration::killAtAnyMomentLeavesOldOrNewVersion()
{
    // 10000 lines give the migration enough work for kills to fall inside it. Smaller numbers
    // would make it end almost at once.
    const int notes = 2000, linesEach = 5;
    const QString seed = m_dir->filePath(QStringLiteral("seed.mdb"));
    test::writeOldDatabase(seed, QString());
    {
        Database db;
        QVERIFY(db.open(seed));
        addNotes(db, notes, linesEach);
        // Leaving WAL mode moves all content into the main file. The copies below take that one
        // file, so anything still in a -wal file would be missing from them.
        db.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    // Starts this same program with the variable that makes main migrate the given file. The
    // process is returned in a unique_ptr because a QProcess can't be copied.
    const auto startChild = [](const QString& file) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), file);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(), {});
        return p;
    };
    const QString work = m_dir->filePath(QStringLiteral("work.mdb"));
    // QFile::copy does not overwrite, so the old file has to go first. The side files of a killed
    // run must go too: SQLite could apply a leftover journal or WAL to the fresh copy and spoil
    // it.
    const auto freshCopy = [&] {
        QFile::remove(work);
        for (const QString& side : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
            QFile::remove(work + side);
        return QFile::copy(seed, work);
    };

    // One run to the end gives the span the kills are spread over.
    QVERIFY(freshCopy());
    // Started before the child, so the span covers starting and ending the process as well as the
    // migration.
    QElapsedTimer timer;
    timer.start();
    auto full = startChild(work);
    QVERIFY(full->waitForFinished(120000));
    const qint64 span = timer.elapsed();
    QCOMPARE(full->exitCode(), 0);
    QCOMPARE(wholeVersionOf(work, notes, notes * linesEach), QStringLiteral("2.4"));

    const int runs = 30;
    int old = 0, migrated = 0, killed = 0;
    for (int i = 0; i < runs; ++i) {
        QVERIFY(freshCopy());
        auto child = startChild(work);
        QVERIFY(child->waitForStarted());
        // The delays grow evenly from 0 to just under 1.2 times the span. With a span of 600 ms
        // run 0 waits 0 ms, run 15 waits 360 ms and run 29 waits 696 ms, so the last ones reach
        // past the expected end.
        QThread::msleep(static_cast<unsigned long>(span * 1.2 * i / runs));
        if (child->state() == QProcess::Running) {
            child->kill();
            ++killed;
        }
        // Also needed after kill(), which returns at once. The file may be opened and later
        // replaced only when the child is gone and its locks with it.
        QVERIFY(child->waitForFinished(120000));
        const QString left = wholeVersionOf(work, notes, notes * linesEach);
        QVERIFY2(left.isEmpty() || left == QLatin1String("2.4"), qPrintable(QStringLiteral("run %1: %2").arg(i).arg(left)));
        // How the runs divide between old and new depends on the speed of the machine, so the two
        // counts are printed below but not checked.
        ++(left.isEmpty() ? old : migrated);
    }
    qInfo("migration runs %lld ms; %d kills: %d left the old version, %d the new one", span, killed, old, migrated);
    QVERIFY(killed > 0);
}

void TestMigration::failedRebuildStepKeepsLinesAsTheyWere()
{
    // Step 2.4 rebuilds both line tables and then fails on its last statement.
    Database& db = databaseAt(QStringLiteral("2.3"));
    schema::createViews(db);   // views exist, as in an installed database
    db.exec(QStringLiteral("ALTER TABLE DT_产品档案 ADD COLUMN 备用字段7 TEXT COLLATE NOCASE"));
    db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 数量, 折扣) VALUES ('N1', 2.5, '0.9')"));
    db.exec(QStringLiteral("INSERT INTO T_开单_明细_temp (序号, 行号, 送货单号, 数量) VALUES (-1, 1, 'N1', 1.25)"));
    // The stored CREATE statement is kept because a rebuild replaces the table. Getting the same
    // text back shows that the original definition stands, not merely a table with the same rows.
    const QString linesSql =
        db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'T_开单_明细'")).toString();
    const Rows before = dump(db, QStringLiteral("T_开单_明细"), db.columns(QStringLiteral("T_开单_明细")));
    const Rows stagedBefore =
        dump(db, QStringLiteral("T_开单_明细_temp"), db.columns(QStringLiteral("T_开单_明细_temp")));

    QString error;
    // Calls the step alone, without the transaction that updateDatabase puts around all steps, so
    // the step has to undo its own work.
    QVERIFY(!schema::update_db_24(db, &error));
    QVERIFY(error.contains(QStringLiteral("备用字段")));
    QCOMPARE(schema::readVersion(db), QStringLiteral("2.3"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'T_开单_明细'")).toString(), linesSql);
    QCOMPARE(dump(db, QStringLiteral("T_开单_明细"), db.columns(QStringLiteral("T_开单_明细"))), before);
    QCOMPARE(dump(db, QStringLiteral("T_开单_明细_temp"), db.columns(QStringLiteral("T_开单_明细_temp"))),
             stagedBefore);
    // NUMERIC is the type before the step; REAL here would mean that the rebuilt table had stayed.
    QCOMPARE(declaredType(db, QStringLiteral("T_开单_明细_temp"), QStringLiteral("数量")), QStringLiteral("NUMERIC"));
    QVERIFY(!db.tableExists(QStringLiteral("T_开单_明细__rebuild")));
    QVERIFY(db.tableExists(QStringLiteral("DV_统计基表")));
    // The count of 0 is not the main point: the query would raise an error if the view no longer
    // matched its tables after the rollback.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM DV_统计基表")).toInt(), 0);   // no header: no row
    // This setting belongs to the connection and a rollback does not reset it. Left on, later
    // renames on the same connection would no longer update the views that refer to the table.
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA legacy_alter_table")).toInt(), 0);
}

// The steps are called directly, past the version check of updateDatabase. Each must fail with a
// message, and the unchanged counts show that no default rows were added a second time.
void TestMigration::stepOnMigratedDatabaseFailsAndChangesNothing()
{
    Database& db = databaseAt(QStringLiteral("2.4"));
    for (const schema::MigrationStep& step : schema::migrationSteps()) {
        QString error;
        QVERIFY2(!step.run(db, &error), qPrintable(step.version));
        QVERIFY(!error.isEmpty());
    }
    QCOMPARE(schema::readVersion(db), QStringLiteral("2.4"));
    QCOMPARE(count(db, QStringLiteral("DT_单据参数")), 20);
    QCOMPARE(count(db, QStringLiteral("DT_表字段")), 27);
    QCOMPARE(count(db, QStringLiteral("DT_打印参数")), 4);
}

// A newer version is no error, there is just nothing to run. A text that is not a version is one,
// because it can't be said which steps are due.
void TestMigration::unreadableVersionRunsNoStep_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("ok");
    QTest::newRow("newer program") << "2.5" << true;
    // The parts are compared as numbers: 10 is greater than 4. Compared as text, 2.10 would come
    // before 2.2 and the steps from 2.2 on would run on a newer database.
    QTest::newRow("2.10 is newer") << "2.10" << true;
    QTest::newRow("not a version") << "abc" << false;
}

void TestMigration::unreadableVersionRunsNoStep()
{
    QFETCH(QString, version);
    QFETCH(bool, ok);
    Database& db = baseDatabase();
    // The database has the base schema and only claims another version. Any step that ran would
    // therefore leave its mark, and DT_单据参数 stays absent as proof that none did.
    schema::writeVersion(db, version);
    const schema::UpdateResult r = schema::updateDatabase(db);
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.error.isEmpty(), ok);
    QVERIFY(r.stepsRun.isEmpty());
    QVERIFY(!db.tableExists(QStringLiteral("DT_单据参数")));
    QCOMPARE(schema::readVersion(db), version);
}


// "fresh" is not a version but a marker for a database made by createFreshDatabase; the other
// texts are handed to databaseAt.
void TestMigration::indexesOnFreshAndMigratedDatabases_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("fresh") << "fresh";
    QTest::newRow("base schema") << "";
    QTest::newRow("2.3") << "2.3";
    // Installed by a build that made no indexes: the next update adds them.
    QTest::newRow("2.4 without indexes") << "2.4";
}

void TestMigration::indexesOnFreshAndMigratedDatabases()
{
    QFETCH(QString, version);
    Database* db = nullptr;
    if (version == QLatin1String("fresh")) {
        const QString file = m_dir->filePath(QStringLiteral("fresh.mdb"));
        QString error;
        QVERIFY2(schema::createFreshDatabase(file, &error), qPrintable(error));
        // Stored in the member and not in a local variable, so cleanup closes it before the
        // directory is removed, as with the other cases.
        m_db = std::make_unique<Database>();
        QVERIFY2(m_db->open(file, &error), qPrintable(error));
        db = m_db.get();
    } else {
        db = &databaseAt(version);
        // Step 2.4 rebuilds the line tables; the steps alone leave no index.
        QVERIFY(!hasIndexLeadingWith(*db, QStringLiteral("T_开单_明细"), QStringLiteral("送货单号")));
        QString error;
        // For the 2.4 case no step is due, so the indexes have to come from a part of the update
        // that runs regardless of the steps.
        QVERIFY2(schema::update_db(*db, &error), qPrintable(error));
    }
    // Each entry is a pair of table and column; the joined text names the missing one when the
    // check fails.
    for (const QStringList& ix : kIndexedColumns)
        QVERIFY2(hasIndexLeadingWith(*db, ix[0], ix[1]), qPrintable(ix.join(QLatin1Char('.'))));
    // Rerunning the update keeps them and adds none twice.
    const int before = db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'")).toInt();
    QVERIFY(schema::update_db(*db));
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'")).toInt(), before);
}

void TestMigration::consumptionNumbersUniqueUnlessAlreadyDoubled_data()
{
    QTest::addColumn<bool>("doubled");
    QTest::newRow("distinct numbers") << false;
    QTest::newRow("a number twice") << true;
}

// A record number is unique from now on; a file that already holds one
// twice (two copies saving at once, long ago) still updates.
void TestMigration::consumptionNumbersUniqueUnlessAlreadyDoubled()
{
    QFETCH(bool, doubled);
    // Starts at 2.3 through the steps alone, where no unique index stands in the way, so the same
    // number can be stored twice.
    Database& db = databaseAt(QStringLiteral("2.3"));
    db.exec(QStringLiteral("INSERT INTO 消费概表 (id) VALUES ('12015092657')"));
    db.exec(QStringLiteral("INSERT INTO 消费概表 (id) VALUES (?)"),
            {doubled ? QStringLiteral("12015092657") : QStringLiteral("12015092658")});
    QString error;
    QVERIFY2(schema::update_db(db, &error), qPrintable(error));
    // The index exists in both cases, since lookups by number need it. The difference is whether
    // it is unique, and the insert below finds that out.
    QVERIFY(hasIndexLeadingWith(db, QStringLiteral("消费概表"), QStringLiteral("id")));
    bool refused = false;
    // Tries to store 12015092657 once more. With distinct numbers the unique index refuses it and
    // DbError is thrown; where the number was already there twice, the insert goes through as a
    // third row.
    try {
        db.exec(QStringLiteral("INSERT INTO 消费概表 (id) VALUES ('12015092657')"));
    } catch (const DbError&) {
        refused = true;
    }
    QCOMPARE(refused, !doubled);
}

// Written out instead of using QTEST_MAIN because the same program also serves as the child
// process of the kill test.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Has to come before the tests are run: a child that went on to qExec would start the whole
    // suite, including the kill test and further children. The application object already exists
    // at this point, as Qt needs it to load database driver plugins.
    if (const QString file = qEnvironmentVariable(kChildVariable); !file.isEmpty())
        return migrateInChild(file);
    TestMigration test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_migration.moc"
