#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orl;

class TstDatabase : public QObject {
    Q_OBJECT
private slots:
    void missingFileIsNotCreated()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        Database db;
        QString error;
        QVERIFY(!db.open(file, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(file));
        QVERIFY(!db.isOpen());
    }

    void nonDatabaseFileIsAFailedOpen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("this is not a database, just some text\r\n");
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
        if (!created) {
            db.close();
            QVERIFY(db.open(file));
        }
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
        const int busy = db.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt();
        QVERIFY2(busy >= 1000 && busy <= 10000, qPrintable(QString::number(busy)));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 0);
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
        QSqlQuery open = reader.run(QStringLiteral("SELECT v FROM t"));
        QVERIFY(open.next()); // a read in progress
        writer.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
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
        QCOMPARE(db.scalar(QStringLiteral("SELECT length(v) FROM t")).toInt(), value.size());
    }

    void transactionRollsBackOnScopeExit()
    {
        QTemporaryDir dir;
        Database db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("a.mdb"))));
        db.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
        try {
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
        f.write("keep me");
        f.close();
        Database db;
        QVERIFY(!db.create(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }
};

QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
