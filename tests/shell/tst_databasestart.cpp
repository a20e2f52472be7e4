// What the start makes of the database file it finds: one a killed restore
// left, the old copy a restore kept, a read-only file or folder, a folder in
// the file's place.
#include "SmallFileSystem.h"
#include "LoadingWindow.h"
#include "TestEnv.h"

#include "admin/DatabaseRestore.h"
#include "platform/db/Backup.h"
#include "platform/db/FileRules.h"
#include "platform/paths/AppFolder.h"
#include "services/MainModule.h"
#include "services/Log.h"
#include "shell/JinDuTiao.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QtTest>
#include <csignal>

using namespace orl;

namespace {
using test::closeLoadingWindow;
using test::hashOf;

// Writes count notes with three lines each in one transaction, so the batch is committed as a
// whole. The numbers run from 0: "NEW" with 3 gives NEW-0, NEW-1 and NEW-2, which numbers()
// returns as one text.
void addNotes(Database& db, const QString& prefix, int count)
{
    Transaction tx(db);
    for (int n = 0; n < count; ++n) {
        const QString number = QStringLiteral("%1-%2").arg(prefix).arg(n);
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 数量) VALUES (?, ?, 3)"),
                {number, QStringLiteral("甲公司")});
        for (int i = 0; i < 3; ++i)
            db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品名称, 数量) VALUES (?, ?, 1)"),
                    {number, QStringLiteral("螺丝%1").arg(i)});
    }
    tx.commit();
}

// The inner query sorts before the numbers are joined, so the text depends on which notes exist
// and not on the order they were written in.
QString numbers(Database& db)
{
    return db.scalar(QStringLiteral("SELECT group_concat(送货单号, ',') FROM (SELECT 送货单号 FROM T_开单_主信息 "
                                    "ORDER BY 送货单号)"))
        .toString();
}


// The name under which a restore keeps the old database; tests place a copy there themselves to
// play a restore that did not finish.
QString kept(const test::TestEnv& env)
{
    return env.path(QStringLiteral("db.mdb.before-restore"));
}

// The child: the running program with a commit in its log restores the
// backup and is killed (SIGKILL) when the restore reports the step.
int restoreChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScriptedPrompt prompt;
    // Exit codes: 3 when the database cannot be opened, 2 when the restore fails, 0 when it
    // succeeds.
    if (!conn_access())
        return 3;
    // Committed before the restore begins, so this note must survive wherever the old database
    // does.
    addNotes(conn(), QStringLiteral("CHILD"), 1);
    const QString killAt = QString::fromLocal8Bit(argv[3]);
    // Set before the restore starts, as it is called from within. SIGKILL cannot be caught and
    // runs no destructors, so the files stay exactly as they are at that step.
    setFileStepObserver([killAt](const QString& step, const QString&) {
        if (step == killAt)
            ::raise(SIGKILL);
    });
    QString error;
    // The restore is handed conn_access() as the way to open the database again once the file has
    // been exchanged.
    const bool ok = restoreDatabase(QString::fromLocal8Bit(argv[2]), appPath(QStringLiteral("db.mdb")),
                                    [] { return conn_access(); }, &error);
    return ok ? 0 : 2;
}
} // namespace

class TstDatabaseStart : public QObject {
    Q_OBJECT
private slots:
    void restoreKilledThenStart_data();
    void restoreKilledThenStart();
    void keptCopyGoesBesideASoundDatabase();
    void keptCopyStaysBesideADamagedDatabase_data();
    void keptCopyStaysBesideADamagedDatabase();
    void readOnlyDatabaseEndsTheStart();
    void readOnlyFolderEndsTheStart();
    void folderInTheDatabasesPlace();
};

// The rename decides the outcome: killed before it, the old database is expected; killed after it,
// the restored one.
void TstDatabaseStart::restoreKilledThenStart_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("restored");
    QTest::newRow("before the swap: copy ready, old file kept") << "copied" << false;
    QTest::newRow("inside the swap: connections closed, log gone") << "released" << false;
    QTest::newRow("inside the swap: renamed, folder not yet flushed") << "renamed" << true;
    QTest::newRow("after the swap: reconnected, old copy not yet removed") << "reconnected" << true;
    QTest::newRow("not killed") << "" << true;
}

// db.mdb is whole afterwards, the old database or the restored one, and the
// start leaves no copy of the old one beside it.
void TstDatabaseStart::restoreKilledThenStart()
{
    QFETCH(QString, step);
    QFETCH(bool, restored);
    test::TestEnv env;
    // The notes tell the files apart: NEW goes into the backup, then the database is emptied and
    // filled with OLD. Whatever start finds afterwards can be recognized by its numbers.
    addNotes(env.db(), QStringLiteral("NEW"), 3);
    const QString backup = env.path(QStringLiteral("backup.dat"));
    QString error;
    QVERIFY2(backupDatabase(env.db(), backup, &error), qPrintable(error));
    env.db().exec(QStringLiteral("DELETE FROM T_开单_明细"));
    env.db().exec(QStringLiteral("DELETE FROM T_开单_主信息"));
    addNotes(env.db(), QStringLiteral("OLD"), 2);
    // The parent lets go of the file before the child works on it.
    conn().close();

    QProcess child;
    // Runs this same program again; main() recognizes the first argument and goes to
    // restoreChild() instead of the tests.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--restore-child"), backup, step});
    QVERIFY2(child.waitForFinished(60000), "the child restore did not end within a minute");
    if (step.isEmpty()) {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    } else {
        // QProcess reports an end by signal as a crash. A step name that the restore never reports
        // would let the child end normally and fail here, so a row cannot pass without its kill.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

    // The start under test: it meets the folder as the child left it.
    QVERIFY(Main());
    QVERIFY2(env.prompt.shown.isEmpty(), qPrintable(env.prompt.texts().join(QLatin1Char('|'))));
    QVERIFY(conn().isOpen());
    // SQLite answers "ok" when its check finds no damage.
    QCOMPARE(conn().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    // If the old database stays, it holds the child's own commit next to the two OLD notes; if the
    // backup took its place, just the three NEW ones.
    QCOMPARE(numbers(conn()), restored ? QStringLiteral("NEW-0,NEW-1,NEW-2") : QStringLiteral("CHILD-0,OLD-0,OLD-1"));
    QVERIFY(!QFileInfo::exists(kept(env)));
    QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("db.mdb.restore"))));
    // All the starts run in this one process, so the window is closed and the lock released before
    // the next row calls Main() again.
    closeLoadingWindow();
    releaseDatabaseLock();
}

void TstDatabaseStart::keptCopyGoesBesideASoundDatabase()
{
    test::TestEnv env;
    addNotes(env.db(), QStringLiteral("KD"), 2);
    conn().close();
    // Copied after the connection is closed, so the copy is taken of a file nobody is writing to.
    QVERIFY(QFile::copy(env.path(QStringLiteral("db.mdb")), kept(env)));

    QVERIFY(Main());
    QVERIFY(env.prompt.shown.isEmpty());
    QVERIFY(!QFileInfo::exists(kept(env)));
    QFile log(logFilePath(QDateTime::currentDateTime()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Removing the copy must leave a trace: the log of the day names the file.
    QVERIFY(log.readAll().contains("db.mdb.before-restore"));
    closeLoadingWindow();
    releaseDatabaseLock();
}

void TstDatabaseStart::keptCopyStaysBesideADamagedDatabase_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("starts");
    // Damage inside one table still lets the program start, with a warning; a file that is no
    // database at all ends the start. Both must keep the copy.
    QTest::newRow("pages overwritten") << "pages" << true;
    QTest::newRow("not a database") << "text" << false;
}

// Beside a database that fails its check the old copy may be all there is:
// it stays, and the start says where it is.
void TstDatabaseStart::keptCopyStaysBesideADamagedDatabase()
{
    QFETCH(QString, damage);
    QFETCH(bool, starts);
    test::TestEnv env;
    // 300 notes give 900 lines, enough for the table to spread over several pages.
    addNotes(env.db(), QStringLiteral("KD"), 300);
    const QString dbFile = env.path(QStringLiteral("db.mdb"));
    // dbstat lists the pages of a table; OFFSET 3 skips three of them and takes the fourth.
    const qint64 page = env.db()
                            .scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'T_开单_明细' "
                                                   "ORDER BY pageno LIMIT 1 OFFSET 3"))
                            .toLongLong();
    conn().close();
    QVERIFY(QFile::copy(dbFile, kept(env)));
    // Compared again after the start, to show that the copy is not merely present but unchanged.
    const QByteArray keptBytes = hashOf(kept(env));
    {
        QFile f(dbFile);
        if (damage == QLatin1String("pages")) {
            // Pages count from 1, and the first holds the file header. A query without a result
            // gives 0. Neither may be overwritten here.
            QVERIFY(page > 1);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Page n begins at (n - 1) * 4096, so page 5 would start at byte 16384. ReadWrite
            // keeps the rest of the file, where Truncate below drops it.
            f.seek((page - 1) * 4096);
            f.write(QByteArray(4096, '\xa5'));
        } else {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not a database\r\n");
        }
    }

    QCOMPARE(Main(), starts);
    QVERIFY(!env.prompt.shown.isEmpty());
    // The warning about the copy has to come first, also where a message about the failed
    // connection follows.
    const auto& first = env.prompt.shown.first();
    QVERIFY2(first.text.contains(QDir::toNativeSeparators(kept(env))) && first.text.contains(QStringLiteral("未通过检查")),
             qPrintable(first.text));
    QCOMPARE(first.title, QStringLiteral("错误提示"));
    QCOMPARE(hashOf(kept(env)), keptBytes);
    // A loading window is expected only after a successful start; otherwise the last message must
    // be the failed connection.
    if (starts)
        closeLoadingWindow();
    else
        QCOMPARE(env.prompt.texts().last(), QStringLiteral("数据库连接失败"));
    releaseDatabaseLock();
    conn().close();
}

// As for a file another program holds: a message, and the program ends
// without touching the file.
void TstDatabaseStart::readOnlyDatabaseEndsTheStart()
{
    test::TestEnv env;
    conn().close();
    const QString dbFile = env.path(QStringLiteral("db.mdb"));
    // Read permission for everybody and write permission for nobody, the owner included.
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(dbFile, readOnly));
    const QByteArray before = hashOf(dbFile);

    QVERIFY(!Main());
    QCOMPARE(env.prompt.shown.size(), 1);
    QVERIFY2(env.prompt.last()->text.startsWith(QStringLiteral("数据库文件“%1”是只读的").arg(QDir::toNativeSeparators(dbFile))),
             qPrintable(env.prompt.last()->text));
    QCOMPARE(env.prompt.last()->title, QStringLiteral("错误提示"));
    QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
    QVERIFY(!conn().isOpen());
    QCOMPARE(hashOf(dbFile), before);
    // The database is still the sole file: the refused start left no log, lock or copy beside it.
    QCOMPARE(env.files(), QStringList{QStringLiteral("db.mdb")});
    // Gives the owner the write permission back once the checks are done.
    QVERIFY(QFile::setPermissions(dbFile, readOnly | QFile::WriteOwner));
}

void TstDatabaseStart::readOnlyFolderEndsTheStart()
{
    // A file system of its own, 4 MiB in size, can be made read-only as a whole, which is a
    // different case from the permissions of a single file. Where it cannot be set up the test is
    // skipped.
    test::SmallFileSystem disk(4 * 1024 * 1024);
    if (!disk.ok())
        QSKIP(qPrintable(disk.skipReason()));
    test::TestEnv env(false);
    // Points the program's folder at that file system instead of the one from TestEnv.
    qputenv("ORLESKNOTE_HOME", QFile::encodeName(disk.path()));
    const QString dbFile = disk.path(QStringLiteral("db.mdb"));
    // reset() drops the returned database at once, so the file is closed before it is hashed and
    // before the disk becomes read-only.
    test::freshDatabase(dbFile).reset();
    const QByteArray before = hashOf(dbFile);
    QVERIFY(disk.setReadOnly(true));

    QVERIFY(!Main());
    QCOMPARE(env.prompt.shown.size(), 1);
    const QString text = env.prompt.last()->text;
    QVERIFY2(text.startsWith(QStringLiteral("数据库文件“%1”是只读的").arg(QDir::toNativeSeparators(dbFile)))
                 && text.contains(QDir::toNativeSeparators(disk.path())),
             qPrintable(text));
    QCOMPARE(env.prompt.last()->title, QStringLiteral("错误提示"));
    QVERIFY(!conn().isOpen());
    QCOMPARE(hashOf(dbFile), before);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("db.mdb")});
    // Made writable again after the last check.
    QVERIFY(disk.setReadOnly(false));
}

// A folder named like the database must be called a folder and not a missing file, and it must
// still be there afterwards.
void TstDatabaseStart::folderInTheDatabasesPlace()
{
    test::TestEnv env(false);
    QVERIFY(QDir(env.folder()).mkpath(QStringLiteral("db.mdb")));
    QVERIFY(!Main());
    const QStringList texts = env.prompt.texts();
    // The number of messages is tested first, as the rest of the condition reads the first one by
    // index.
    QVERIFY2(texts.size() == 2 && texts[0].contains(QStringLiteral("是一个文件夹"))
                 && !texts[0].contains(QStringLiteral("找不到")),
             qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(texts[1], QStringLiteral("数据库连接失败"));
    QVERIFY(QFileInfo(env.path(QStringLiteral("db.mdb"))).isDir());
}

// Written out instead of QTEST_MAIN because the program also plays the child that gets killed.
int main(int argc, char** argv)
{
    // Four arguments: the program, the flag, the backup and the step, which is passed even when
    // empty. The branch comes before QApplication, since restoreChild() creates its own
    // application object and a process may have just one.
    if (argc == 4 && qstrcmp(argv[1], "--restore-child") == 0)
        return restoreChild(argc, argv);
    QApplication app(argc, argv);
    TstDatabaseStart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_databasestart.moc"
