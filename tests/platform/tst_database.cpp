/*
 * Checks the database layer against real SQLite files: opening, creating, connection settings, row
 * stepping, transactions and read-only access. Each test works in its own temporary folder, so no
 * state passes from one to the next and their order doesn't matter. Failures arrive in two ways:
 * open and create return false, while a failing statement throws DbError. Several tests also look
 * at the folder and the file's bytes afterwards, because a refused or read-only open must leave no
 * trace.
 */
#include "TestEnv.h"

#include "platform/db/StepRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orl;

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and its
// namesake then runs once per row, reading the columns with QFETCH by the same names.
class TstDatabase : public QObject {
    Q_OBJECT
private slots:
    void missingFileIsNotCreated()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        Database db;
        QString error;
        // SQLite's default open mode creates a missing file, so the refusal alone proves little;
        // the check on the file's existence below is needed too.
        QVERIFY(!db.open(file, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(file));
        QVERIFY(!db.isOpen());
    }

    void nonDatabaseFileIsAFailedOpen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("this is not a database, just some text\r\n");
        // SQLite by itself takes a zero-length file for a valid, empty database, so this row needs
        // a refusal that plain SQLite would not give.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one page of zeros") << QByteArray(4096, '\0');
    }
    void nonDatabaseFileIsAFailedOpen()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing flushes the buffered bytes to disk before the database looks at the file, and
        // lets the same QFile be reopened for reading below.
        f.close();
        Database db;
        QString error;
        QVERIFY(!db.open(file, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!db.isOpen());
        // Left exactly as it was, with nothing beside it.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("db.mdb")});
    }

    // Every connection, made by open or by create, runs with the same
    // settings: a committed transaction is durable, a short wait on a lock
    // does not fail, and rows join by value only.
    void connectionSettings_data()
    {
        QTest::addColumn<bool>("created");
        QTest::newRow("create") << true;
        QTest::newRow("open") << false;
    }
    void connectionSettings()
    {
        QFETCH(bool, created);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.mdb"));
        Database db;
        QVERIFY(db.create(file));
        // The file has to be created first in both rows, since open refuses a missing one. The
        // second row then tests a fresh connection.
        if (!created) {
            db.close();
            QVERIFY(db.open(file));
        }
        // WAL mode is stored in the file, but the settings below belong to the connection, so open
        // must apply them again and cannot rely on what create did.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
        const int busy = db.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt();
        // The value is in milliseconds: a wait of 1 to 10 seconds is accepted, not one exact
        // number.
        QVERIFY2(busy >= 1000 && busy <= 10000, qPrintable(QString::number(busy)));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 0);
        // A large sort may use worker threads.
        QVERIFY(db.scalar(QStringLiteral("PRAGMA threads")).toInt() > 1);
    }

    // Rows stepped through SQLite itself carry the values Qt SQL gives, and
    // values are bound by their type.
    void stepRowsAsQtSql()
    {
        QTemporaryDir dir;
        Database db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("a.mdb"))));
        db.exec(QStringLiteral("CREATE TABLE t (i INTEGER, r REAL, t TEXT, n TEXT, b BLOB)"));
        // The values are picked to show damage: 1 << 40 is 1099511627776, too large for 32 bits,
        // and the blob starts with a zero byte, so its length of 3 is given explicitly.
        db.exec(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, NULL, ?)"),
                {qlonglong(1) << 40, 2.5, QStringLiteral("送货 O'K"), QByteArray("\0\1x", 3)});
        // The REAL column turns this 7 into 7.0, so i + r gives 14.0. The NULL now sits in b
        // instead of n, so both columns are seen with and without a value.
        db.exec(QStringLiteral("INSERT INTO t VALUES (7, 7, '7', 'x', NULL)"));
        const BoundSql q{QStringLiteral("SELECT i, r, t, n AS 名称, b, i + r FROM t ORDER BY rowid"), {}};
        QList<QVariantList> stepped;
        const QStringList names = stepRows(db, q, [&](sqlite3_stmt* st) {
            QVariantList row;
            for (int c = 0; c < 6; ++c)
                row << columnValue(st, c);
            stepped << row;
        });
        QCOMPARE(names, (QStringList{"i", "r", "t", "名称", "b", "i + r"}));
        QSqlQuery qt = run(db, q);
        for (const QVariantList& row : std::as_const(stepped)) {
            QVERIFY(qt.next());
            for (int c = 0; c < 6; ++c) {
                // Type and null state are compared apart from the value because QVariant equality
                // converts between number types: an integer 7 would equal 7.0.
                QCOMPARE(row[c].typeId(), qt.value(c).typeId());
                QCOMPARE(row[c].isNull(), qt.value(c).isNull());
                QCOMPARE(row[c], qt.value(c));
            }
        }
        // The loop is driven by the stepped rows, so this catches a stepRows that delivered too
        // few, or none.
        QVERIFY(!qt.next());

        int rows = 0;
        // Only the first row can match. SQLite never treats a text and a blob as equal, so bytes
        // bound as text would find nothing.
        const BoundSql typed{QStringLiteral("SELECT t FROM t WHERE i = ? AND r = ? AND t = ? AND b IS ?"),
                             {qlonglong(1) << 40, 2.5, QStringLiteral("送货 O'K"), QByteArray("\0\1x", 3)}};
        stepRows(db, typed, [&](sqlite3_stmt*) { ++rows; });
        QCOMPARE(rows, 1);
        // No row: the names all the same.
        QCOMPARE(stepRows(db, {QStringLiteral("SELECT i AS a, r FROM t WHERE 0"), {}}, [&](sqlite3_stmt*) { ++rows; }),
                 (QStringList{"a", "r"}));
        QCOMPARE(rows, 1);
        QVERIFY_THROWS_EXCEPTION(DbError, stepRows(db, {QStringLiteral("SELECT nothing FROM t"), {}}, [](sqlite3_stmt*) {}));
    }

    // A writer does not wait for a reader, and a reader sees the last commit.
    void readerAndWriterOnTwoConnections()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.mdb"));
        Database writer;
        QVERIFY(writer.create(file));
        writer.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
        writer.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        Database reader;
        QVERIFY(reader.open(file));
        // The unfinished query keeps a read transaction open on this connection. Without WAL, the
        // insert's commit below would have to wait for it.
        QSqlQuery open = reader.run(QStringLiteral("SELECT v FROM t"));
        QVERIFY(open.next()); // a read in progress
        writer.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
        // Until this query ends, the connection stays on its old snapshot and would count 1 row
        // instead of 2.
        open.finish();
        QCOMPARE(reader.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QStringLiteral("O'Brien's \"shop\"");
        QTest::newRow("chinese") << QStringLiteral("送货单：客户名称（测试）");
        QTest::newRow("long") << QString(10000, QChar(0x6C49));
        QTest::newRow("sql-ish") << QStringLiteral("'); drop table t; --");
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        Database db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("a.mdb"))));
        db.exec(QStringLiteral("CREATE TABLE t (v TEXT COLLATE NOCASE)"));
        db.exec(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {value});
        QCOMPARE(db.scalar(QStringLiteral("SELECT v FROM t WHERE v = ?"), {value}).toString(), value);
        // SQLite counts characters and QString counts UTF-16 units. They agree for these rows, but
        // a character outside the basic plane, such as an emoji, would count 1 against 2.
        QCOMPARE(db.scalar(QStringLiteral("SELECT length(v) FROM t")).toInt(), value.size());
    }

    void transactionRollsBackOnScopeExit()
    {
        QTemporaryDir dir;
        Database db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("a.mdb"))));
        db.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
        try {
            // The second insert throws before commit is reached, so tx is destroyed while the
            // stack unwinds, before the catch body runs. The count of 0 afterwards shows that the
            // first insert, which had succeeded, was undone.
            Transaction tx(db);
            db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
            db.exec(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
            tx.commit();
            QFAIL("the second insert should have failed");
        } catch (const DbError& e) {
            QVERIFY(!e.text().isEmpty());
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
        QVERIFY(!db.inTransaction());
    }

    void readOnlyOpenWritesNothing_data()
    {
        QTest::addColumn<bool>("walMode");
        QTest::newRow("rollback journal") << false;
        QTest::newRow("wal") << true;
    }
    // Reading a file to decide whether to use it leaves it as it was: no
    // journal switch, no lock or log beside it, and no write gets through.
    void readOnlyOpenWritesNothing()
    {
        QFETCH(bool, walMode);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        {
            // The inner block ends this connection before the hash is taken; SQLite folds the log
            // into the main file when the last connection closes.
            Database db;
            QVERIFY(db.create(file));
            db.exec(QStringLiteral("CREATE TABLE t (v TEXT)"));
            db.exec(QStringLiteral("INSERT INTO t (v) VALUES ('a')"));
            if (!walMode)
                db.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        const QByteArray before = test::hashOf(file);
        Database db;
        QString error;
        QVERIFY2(db.openReadOnly(file, &error), qPrintable(error));
        QCOMPARE(db.scalar(QStringLiteral("SELECT v FROM t")).toString(), QStringLiteral("a"));
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("INSERT INTO t (v) VALUES ('b')")));
        // Closing comes before the comparison so that anything written or left behind by the close
        // itself is caught as well.
        db.close();
        QCOMPARE(test::hashOf(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("db.mdb")});
    }

    void createRefusesExistingFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.mdb"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The content is no database, so a create that truncated or overwrote the file would show
        // in the bytes read back.
        f.write("keep me");
        f.close();
        Database db;
        QVERIFY(!db.create(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
