#include "TestEnv.h"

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

    void textFileIsAFailedOpen()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database, just some text\r\n");
        f.close();
        Database db;
        QString error;
        QVERIFY(!db.open(file, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!db.isOpen());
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
