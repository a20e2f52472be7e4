// Backups through SQLite's online backup API.
#include "TestEnv.h"

#include "platform/db/Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace orl;

namespace {
using test::hashOf;

QStringList names(Database& db)
{
    QStringList out;
    for (const auto& r : db.rows(QStringLiteral("SELECT 姓名 FROM DT_业务员 ORDER BY 姓名")))
        out << r.value(0).toString();
    return out;
}
} // namespace

class TstBackup : public QObject {
    Q_OBJECT
private slots:
    void copyHoldsSameRowsDespiteOtherWriter();
    void replacesExistingTarget();
    void refusesDatabaseAndJournal_data();
    void refusesDatabaseAndJournal();
    void failedBackupLeavesTargetUntouched();
    void unfinishedCopiesAreRemovedAndNothingElse();
};

void TstBackup::copyHoldsSameRowsDespiteOtherWriter()
{
    test::TestEnv env;
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("张三")});
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("李四")});

    // Another connection holds a write transaction open during the backup.
    Database other;
    QVERIFY(other.open(env.path(QStringLiteral("db.mdb"))));
    other.begin();
    other.exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("未提交")});

    const QString target = env.path(QStringLiteral("数据备份_2015-09-26_14点05分33秒.dat"));
    QString error;
    QVERIFY2(backupDatabase(env.db(), target, &error), qPrintable(error));
    other.commit();

    // The copy is one file on its own: rollback-journal mode in its header
    // (bytes 18 and 19), not the live file's WAL mark.
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray header = f.read(20);
        QCOMPARE(int(header.at(18)), 1);
        QCOMPARE(int(header.at(19)), 1);
    }
    Database copy;
    QVERIFY(copy.open(target));
    QCOMPARE(names(copy), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    QCOMPARE(copy.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));

    // Every table of the live database is in the copy.
    QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt(),
             env.db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt());
    // Only the target was written beside the database.
    QCOMPARE(env.files(), (QStringList{QStringLiteral("db.mdb"), QStringLiteral("数据备份_2015-09-26_14点05分33秒.dat")}));
}

void TstBackup::replacesExistingTarget()
{
    test::TestEnv env;
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("王五")});
    const QString target = env.path(QStringLiteral("old.dat"));
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database at all");
    }
    QString error;
    QVERIFY2(backupDatabase(env.db(), target, &error), qPrintable(error));
    Database copy;
    QVERIFY(copy.open(target));
    QCOMPARE(names(copy), QStringList{QStringLiteral("王五")});
}

void TstBackup::refusesDatabaseAndJournal_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("the file") << "db.mdb";
    QTest::newRow("the file by a roundabout path") << "sub/../db.mdb";
    QTest::newRow("its journal") << "db.mdb-journal";
    QTest::newRow("its wal") << "db.mdb-wal";
    QTest::newRow("its lock") << "db.mdb.lock";
}

void TstBackup::refusesDatabaseAndJournal()
{
    QFETCH(QString, target);
    test::TestEnv env;
    QDir(env.folder()).mkdir(QStringLiteral("sub"));
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("赵六")});
    const QString db = env.path(QStringLiteral("db.mdb"));
    const QByteArray before = hashOf(db);
    QString error;
    QVERIFY(!backupDatabase(env.db(), env.folder() + QLatin1Char('/') + target, &error));
    QVERIFY(error.contains(QStringLiteral("数据库文件本身")));
    QCOMPARE(hashOf(db), before);
    QVERIFY(!QFile::exists(env.path(QStringLiteral("db.mdb-journal"))));
    QCOMPARE(names(env.db()), QStringList{QStringLiteral("赵六")});
    // The same check holds for a file that is not open.
    QVERIFY(!backupDatabaseFile(db, env.folder() + QLatin1Char('/') + target, &error));
    QCOMPARE(hashOf(db), before);
}

void TstBackup::failedBackupLeavesTargetUntouched()
{
    test::TestEnv env(false);
    const QString garbage = env.path(QStringLiteral("garbage.mdb"));
    const QString target = env.path(QStringLiteral("keep.dat"));
    for (const auto& [path, bytes] : {std::pair{garbage, QByteArray(4096, 'x')}, std::pair{target, QByteArray("old")}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString error;
    QVERIFY(!backupDatabaseFile(garbage, target, &error));
    QVERIFY(!error.isEmpty());
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old"));
    QCOMPARE(QDir(env.folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // A target folder that does not exist is reported, not created.
    QVERIFY(!backupDatabaseFile(garbage, env.path(QStringLiteral("db_back/x.dat")), &error));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("db_back"))));
}

// Only the hidden parts a backup writes go; a finished backup, another
// program's temporary file and the database stay.
void TstBackup::unfinishedCopiesAreRemovedAndNothingElse()
{
    test::TestEnv env;
    const QStringList gone{QStringLiteral(".数据备份_2024-01-01_08点00分00秒.dat.0123456789abcdef0123456789abcdef.part"),
                           QStringLiteral(".数据备份_2024-01-01_08点00分00秒.dat.0123456789abcdef0123456789abcdef.part-journal"),
                           QStringLiteral(".x.dat.ffffffffffffffffffffffffffffffff.part")};
    const QStringList kept{QStringLiteral("数据备份_2024-01-01_08点00分00秒.dat"), QStringLiteral(".OrleskNote.aB3xYz.part"),
                           QStringLiteral("x.0123456789abcdef0123456789abcdef.part"), QStringLiteral("notes.part")};
    for (const QString& f : gone + kept)
        test::writeFile(env.path(f), QByteArray(100, 'x'));
    removeUnfinishedBackups(env.folder());
    for (const QString& f : gone)
        QVERIFY2(!QFileInfo::exists(env.path(f)), qPrintable(f));
    for (const QString& f : kept)
        QVERIFY2(QFileInfo::exists(env.path(f)), qPrintable(f));
    QCOMPARE(env.db().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
