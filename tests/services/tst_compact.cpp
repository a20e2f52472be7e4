// Compaction of the program's database (yasuo) and its safety rules.
#include "TestEnv.h"

#include "platform/db/Compact.h"
#include "platform/paths/AppFolder.h"
#include "services/YaSuo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace orl;

namespace {
using test::hashOf;

// Fills the database with many rows and deletes most of them again.
// The permission bits of owner, group and others (the "user" bits say what
// this process may do, which for root is everything).
QFile::Permissions bitsOf(const QString& path)
{
    // QFile::permissions() sets the user bits beside the owner bits, so without the mask a file
    // given exactly ReadOwner would not compare equal to it.
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

void bloat(Database& db)
{
    // One transaction for all the rows; committed singly, 4000 inserts would be far slower.
    Transaction tx(db);
    const QString filler(400, QLatin1Char('x'));
    for (int i = 0; i < 4000; ++i)
        db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称, 备注) VALUES (?, ?, ?)"),
                {QStringLiteral("P%1").arg(i), QStringLiteral("产品%1").arg(i), filler});
    // Leaves P7 as the only row. The deleted rows carried 4000 × 400 = 1.6 million filler
    // characters, and the pages they filled give the compaction something to reclaim.
    db.exec(QStringLiteral("DELETE FROM DT_产品档案 WHERE 产品编号 <> 'P7'"));
    // Has to come before the checkpoint, which SQLite refuses while this connection is still
    // inside a write transaction.
    tx.commit();
    // Into the file itself, so its size and hash say what it holds.
    db.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}
} // namespace

// Covers two levels: yasuo(), which also deals with the program's open connection, and the
// functions below it, which are given a file path. Each test that touches a database bloats a
// fresh one, so a single product row is the starting point for the counts.
class TstCompact : public QObject {
    Q_OBJECT
private slots:
    void compactsAndKeepsWorking();
    void failingCopyLeavesDatabaseIntact();
    void damagedCopyNeverReplacesDatabase();
    void closedConnectionIsAnError();
    void readOnlyFileIsNeverReplaced();
    void permissionsAreKept();
    void otherConnectionsAreClosedFirst();
    void sizeText_data();
    void sizeText();
};

void TstCompact::compactsAndKeepsWorking()
{
    test::TestEnv env;
    bloat(env.db());
    const QString db = appPath(QStringLiteral("db.mdb"));
    const qint64 before = QFileInfo(db).size();

    CompactResult r;
    QVERIFY(yasuo(db, QString(), &r));
    QCOMPARE(r.status, CompactResult::Compacted);
    // With one row of 4000 left, much less than a quarter of the old size should do; the loose
    // limit leaves room for the tables and indexes that remain in any case.
    QVERIFY2(QFileInfo(db).size() < before / 4,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(QFileInfo(db).size())));
    QVERIFY(env.prompt.shown.isEmpty()); // yasuo asks for no success message
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Temporal.mdb"))));

    // The program goes on with the compacted file.
    QVERIFY(env.db().isOpen());
    QCOMPARE(QFileInfo(env.db().fileName()).canonicalFilePath(), QFileInfo(db).canonicalFilePath());
    // The query needs no WHERE because P7 is the only product left. The insert after it shows that
    // the reopened connection can write, making 1 + 1 = 2 rows.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 产品名称 FROM DT_产品档案")).toString(), QStringLiteral("产品7"));
    env.db().exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称) VALUES ('N1', '新')"));
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM DT_产品档案")).toInt(), 2);
    QCOMPARE(env.db().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));

    // With messages on, the sizes are reported.
    env.db().close();
    // compact_db() works on the path, so the connection is closed first, unlike for yasuo(), which
    // fails on a closed one.
    const CompactResult again = compact_db(db, true);
    QCOMPARE(again.status, CompactResult::Compacted);
    QCOMPARE(env.prompt.shown.size(), 1);
    // The file was compacted a moment ago and may not shrink again, so either title is accepted.
    QVERIFY(env.prompt.last()->title == QStringLiteral("Optimization OK")
            || env.prompt.last()->title == QStringLiteral("Not Optimization Posible"));
}

void TstCompact::failingCopyLeavesDatabaseIntact()
{
    test::TestEnv env;
    bloat(env.db());
    const QString db = appPath(QStringLiteral("db.mdb"));
    // Taken after bloat() has moved the log into the file, so an equal hash later means that the
    // contents are untouched.
    const QByteArray before = hashOf(db);
    // A folder in the copy's place: the copy cannot be made.
    QVERIFY(QDir(env.folder()).mkpath(QStringLiteral("Temporal.mdb/keep")));

    CompactResult r;
    QVERIFY(!yasuo(db, QString(), &r));
    QCOMPARE(r.status, CompactResult::Failed);
    QCOMPARE(hashOf(db), before);
    // A failed compaction must also hand back a working connection, still on the old data with its
    // one row.
    QVERIFY(env.db().isOpen());
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM DT_产品档案")).toInt(), 1);
    QCOMPARE(env.prompt.shown.size(), 1);
    QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
    QVERIFY(!env.prompt.last()->text.isEmpty());
}

void TstCompact::damagedCopyNeverReplacesDatabase()
{
    test::TestEnv env;
    bloat(env.db());
    const QString db = appPath(QStringLiteral("db.mdb"));
    env.db().close();
    const QByteArray before = hashOf(db);
    const QString copy = env.path(QStringLiteral("Temporal.mdb"));

    // The callback gets the path of the finished copy before it is put in place, which lets the
    // test spoil it at the one moment that matters.
    const CompactResult r = compactDatabaseFile(db, copy, [](const QString& path) {
        // Damage the copy: overwrite everything after the first page.
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite))
            return;
        const qint64 size = f.size();
        // The first 4096 bytes stay as they are, so the file still starts like a database and the
        // damage shows only when the contents are checked.
        f.seek(4096);
        f.write(QByteArray(size > 4096 ? size - 4096 : 4096, '\x5a'));
    });
    QCOMPARE(r.status, CompactResult::Failed);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(hashOf(db), before);
    // The rejected copy must be removed as well, not left beside the database.
    QVERIFY(!QFile::exists(copy));
}

void TstCompact::closedConnectionIsAnError()
{
    test::TestEnv env;
    bloat(env.db());
    const QString db = appPath(QStringLiteral("db.mdb"));
    env.db().close();
    const QByteArray before = hashOf(db);
    // The connection is not opened on the caller's behalf: yasuo() reports an error and leaves the
    // file alone.
    QVERIFY(!yasuo(db));
    QCOMPARE(hashOf(db), before);
    QCOMPARE(env.prompt.shown.size(), 1);
    QVERIFY(env.prompt.last()->text.startsWith(QStringLiteral("出错:压缩ACCESS数据库，公共函数：yasuo,")));
    QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
    QCOMPARE(env.prompt.last()->icon, Prompt::Critical);
}

void TstCompact::readOnlyFileIsNeverReplaced()
{
    test::TestEnv env;
    bloat(env.db());
    const QString db = appPath(QStringLiteral("db.mdb"));
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // On Unix-like systems replacing a file needs write permission on its folder, not on the file,
    // so a plain rename would succeed in spite of these bits. The refusal therefore has to come
    // from an explicit check.
    QVERIFY(QFile::setPermissions(db, readOnly));
    const QByteArray before = hashOf(db);

    CompactResult r;
    QVERIFY(!yasuo(db, QString(), &r));
    QCOMPARE(r.status, CompactResult::Failed);
    QCOMPARE(env.prompt.shown.size(), 1);
    QVERIFY2(env.prompt.last()->text.contains(QStringLiteral("只读")), qPrintable(env.prompt.last()->text));
    QVERIFY(env.db().isOpen()); // the program goes on with the file
    env.db().close();
    QCOMPARE(hashOf(db), before);
    QCOMPARE(bitsOf(db), readOnly);
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Temporal.mdb"))));
    // Gives the owner write permission again, since some platforms do not delete read-only files
    // and the test folder has to be cleared.
    QVERIFY(QFile::setPermissions(db, readOnly | QFile::WriteOwner));
}

void TstCompact::permissionsAreKept()
{
    test::TestEnv env;
    bloat(env.db());
    const QString db = appPath(QStringLiteral("db.mdb"));
    // Group may read and others may do nothing, a set that a newly created copy would seldom get
    // by default, so the bits must have been carried over.
    const auto mine = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(db, mine));
    CompactResult r;
    QVERIFY(yasuo(db, QString(), &r));
    QCOMPARE(r.status, CompactResult::Compacted);
    QCOMPARE(bitsOf(db), mine);
}

void TstCompact::otherConnectionsAreClosedFirst()
{
    test::TestEnv env;
    bloat(env.db());
    const QString db = appPath(QStringLiteral("db.mdb"));
    // A second connection with commits still in the log: they belong in
    // the compacted file, and the log must not outlive the old file.
    Database other;
    QVERIFY(other.open(db));
    {
        Transaction tx(other);
        for (int i = 0; i < 300; ++i)
            other.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称) VALUES (?, ?)"),
                       {QStringLiteral("Q%1").arg(i), QStringLiteral("后来%1").arg(i)});
        tx.commit();
    }
    CompactResult r;
    QVERIFY(yasuo(db, QString(), &r));
    QCOMPARE(r.status, CompactResult::Compacted);
    // The compaction closed a connection it was never handed, so code holding another Database
    // must expect to find it closed.
    QVERIFY(!other.isOpen());
    QCOMPARE(env.db().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    // The P7 row plus the 300 added through the second connection.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM DT_产品档案")).toInt(), 301);
    // An open connection can keep log files beside the database; only after closing does the list
    // show whether anything was left behind.
    env.db().close();
    QCOMPARE(env.files(), QStringList{QStringLiteral("db.mdb")});
}

void TstCompact::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << qint64(1023) << "1023 bytes";
    QTest::newRow("Kb") << qint64(1024) << "1.00 Kb";
    // 1541 / 1024 = 1.5049, shown as 1.50.
    QTest::newRow("Kb rounded") << qint64(1536 + 5) << "1.50 Kb";
    QTest::newRow("Mb") << qint64(1048576 * 3 / 2) << "1.50 Mb";
    // The limit belongs to the larger unit: 1048576 bytes read 1.00 Mb and not 1024.00 Kb.
    QTest::newRow("Mb edge") << qint64(1048576) << "1.00 Mb";
    QTest::newRow("Gb edge") << qint64(1073741824) << "1.00 Gb";
    // The cast comes before the multiplication because 2147483648 does not fit a 32-bit int.
    QTest::newRow("Gb") << qint64(1073741824) * 2 << "2.00 Gb";
    QTest::newRow("5 GiB, past 32 bits") << qint64(5) * 1073741824 << "5.00 Gb";
}

void TstCompact::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(size_text(bytes), text);
}

// Builds a QCoreApplication, so these tests run without a display; they open no windows.
QTEST_GUILESS_MAIN(TstCompact)
#include "tst_compact.moc"
