// The program `update` in a program folder of its own: the exchange file's
// versions, the wait for the main program's lock, the migration and what the
// window says of it, the download over the installed main program (only a
// complete program of this machine replaces it) and the hand-over to it.
#include "platform/db/Database.h"
#include "platform/db/DatabaseLock.h"
#include "platform/net/Downloader.h"
#include "LoopbackServer.h"
#include "services/MainModule.h"
#include "TestEnv.h"
#include "updater/Migration.h"
#include "updater/Schema.h"
#include "updater/Update1.h"
#include "updater/UpdateIni.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace orl;
// The data rows carry an Answer through QTest::addColumn and QFETCH, which need the type known to
// Qt's meta-type system. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(orl::LoopbackServer::Answer)

namespace {
// A file that cannot be opened gives "<missing>" and not an empty array, so a comparison cannot
// take a missing program for an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A program of this machine that leaves "started" beside itself.
QByteArray newProgram()
{
    // Read once, at the first call, when the application object that supplies the folder exists.
    // All tests then share the same bytes, so sizes worked out for the data rows fit what the
    // server sends.
    static const QByteArray bytes = readAll(QCoreApplication::applicationDirPath() + QStringLiteral("/mark_started"));
    return bytes;
}
// Mode 0750. Qt also reports the rights of the current user as the User flags, which are not set
// here, so comparisons with kMode mask them out first.
const auto kMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                   | QFileDevice::ExeGroup;

// A program folder holding a database at the base schema (before 2.0), an
// installed main program and net.ini pointing at the server.
struct Install {
    explicit Install(LoopbackServer& server) : env(false)
    {
        // Uses a connection name of its own and is closed again below, so that startUpdater finds
        // a database nobody has open.
        Database db(QStringLiteral("base"));
        QString error;
        // QVERIFY would merely return from the constructor and let the test go on with half an
        // installation, so a failure is thrown.
        if (!db.create(env.path(QStringLiteral("db.mdb")), &error))
            throw std::runtime_error(error.toStdString());
        schema::createBaseSchema(db);
        db.close();
        test::writeFile(Update1::mainProgramPath(), "old program", kMode);
        test::pointMakerHostAt(env, server.baseUrl());
    }
    // conn() and the lock are not members and outlive an Install. They are let go here, before env
    // is destroyed, so that the next test starts with neither.
    ~Install()
    {
        conn().close();
        releaseDatabaseLock();
    }
    // Empty for a base database that no migration has touched; the tests use that to show that
    // nothing was written.
    QString version() { return schema::readVersion(conn()); }
    test::TestEnv env;
};
} // namespace

// One server serves all tests. init() runs before each test and each data row and puts the
// complete program back, so an answer set by one test does not reach the next.
class TstUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_server.listen()); }
    void init() { m_server.setBody(Update1::mainProgramUrlPath(), newProgram()); }

    void readUpdateIni_data();
    void readUpdateIni();
    void migratesReplacesAndStartsTheMainProgram();
    void exchangeFileVersionWhenTheTableHasNoRow();
    void runningMainProgramIsRefused();
    void migrationFailureFetchesNothing();
    void failedDownloadLeavesTheProgramAndEnablesTheButton_data();
    void failedDownloadLeavesTheProgramAndEnablesTheButton();
    void waitsForTheMainProgramsLock();
    void givesUpWhenTheLockStaysHeld();
    void versionLabelIsTheUpdatersOwn();

private:
    // The count covers what the server has recorded so far, possibly in earlier tests, so it is
    // compared with a value taken before the action.
    int requestsFor(const QString& path) const { return m_server.requests().count(path); }
    LoopbackServer m_server;
};

void TstUpdate::readUpdateIni_data()
{
    QTest::addColumn<QByteArray>("file");   // empty: no file
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("database");
    const QByteArray section = QStringLiteral("[Version]\r\n程序版本号=2.2.969\r\n").toLocal8Bit();
    QTest::newRow("no file") << QByteArray() << "" << "";
    // The keys are given as bytes, which makes the row independent of this source file's encoding
    // and of the machine's locale.
    QTest::newRow("both keys, GBK") << QByteArray("[Version]\r\n\xb3\xcc\xd0\xf2\xb0\xe6\xb1\xbe\xba\xc5=2.2.969\r\n"
                                                  "\xca\xfd\xbe\xdd\xbf\xe2\xb0\xe6\xb1\xbe=2.3\r\n")
                                    << "2.2.969" << "2.3";
    QTest::newRow("database key removed") << QByteArray("[Version]\r\n\xb3\xcc\xd0\xf2\xb0\xe6\xb1\xbe\xba\xc5=2.2.969\r\n")
                                          << "2.2.969" << "";
    QTest::newRow("other section only") << QByteArray("[Other]\r\nx=1\r\n") << "" << "";
    // 300 digits go in and 255 come out. The other key is absent and yields an empty string.
    QTest::newRow("value cut to 255 bytes")
        << QByteArray("[Version]\r\n\xca\xfd\xbe\xdd\xbf\xe2\xb0\xe6\xb1\xbe=") + QByteArray(300, '9') + "\r\n" << ""
        << QString(255, QLatin1Char('9'));
}

void TstUpdate::readUpdateIni()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, program);
    QFETCH(QString, database);
    test::TestEnv env(false);
    if (!file.isEmpty())
        test::writeFile(env.path(QStringLiteral("update.ini")), file);
    // Both start with a value no row expects, so the test also shows that read_update_ini sets
    // them when the file or a key is missing.
    QString p = QStringLiteral("x"), d = QStringLiteral("x");
    read_update_ini(p, d);
    QCOMPARE(p, program);
    QCOMPARE(d, database);
}

// The whole successful path with one press: migrate, download, replace, close the database, start
// the new program. The checks follow each trace this leaves.
void TstUpdate::migratesReplacesAndStartsTheMainProgram()
{
    Install install(m_server);
    QVERIFY(startUpdater(0));
    // The base schema gives no version; the label below words this as 初始版本.
    QCOMPARE(install.version(), QString());
    Update1 w(conn());
    w.PushButton_Click();

    QCOMPARE(install.env.prompt.texts(), (QStringList{QStringLiteral("升级成功！"), QString()}));
    QVERIFY(install.env.prompt.exited);
    QCOMPARE(w.label2()->text(), QStringLiteral("数据库已从 初始版本 升级到 2.4"));
    // The database is let go before the main program starts.
    QVERIFY(!conn().isOpen());
    // A second lock on the same file can be taken only if the updater has given up its own, which
    // the started program relies on.
    DatabaseLock mainProgram(install.env.path(QStringLiteral("db.mdb")));
    QCOMPARE(mainProgram.tryLock(), DatabaseLock::Locked);
    mainProgram.unlock();
    QVERIFY(conn().open(install.env.path(QStringLiteral("db.mdb"))));
    QCOMPARE(install.version(), QStringLiteral("2.4"));
    QVERIFY(conn().tableExists(QStringLiteral("DT_打印参数")));
    QFile program(Update1::mainProgramPath());
    QVERIFY(program.open(QIODevice::ReadOnly));
    QCOMPARE(program.readAll(), newProgram());
    // The replaced program must end up with the same rights the old one had, the execute bits
    // among them.
    QCOMPARE(program.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), kMode);
    // The program runs as a separate process and writes its mark some time later, so the check is
    // repeated until it holds or Qt's time limit ends.
    QTRY_VERIFY(QFileInfo::exists(install.env.path(QStringLiteral("started"))));
    // Both places in the text are %1, and arg() fills them with the same number: at the end, the
    // amount loaded equals the total.
    const QString mb = Downloader::megabytes(newProgram().size());
    QCOMPARE(w.label3()->text(), QStringLiteral("已下载了%1 MB,共计%1 MB").arg(mb));
}

void TstUpdate::exchangeFileVersionWhenTheTableHasNoRow()
{
    // The main program recorded 2.3 and the version row is gone: only step
    // 2.4 may run, since the tables of the earlier steps are there.
    Install install(m_server);
    {
        QVERIFY(startUpdater(0));
        // The steps run in order, and && stops at the first that fails. Deleting the row
        // afterwards leaves the table in place but without a version, so the 2.3 in the label can
        // come only from update.ini.
        QVERIFY(schema::update_db_20(conn()) && schema::update_db_22(conn()) && schema::update_db_23(conn()));
        conn().exec(QStringLiteral("DELETE FROM 版本号"));
    }
    test::writeFile(install.env.path(QStringLiteral("update.ini")),
                    "[Version]\r\n\xca\xfd\xbe\xdd\xbf\xe2\xb0\xe6\xb1\xbe=2.3\r\n");
    Update1 w(conn());
    w.PushButton_Click();
    QCOMPARE(install.env.prompt.texts(), (QStringList{QStringLiteral("升级成功！"), QString()}));
    QCOMPARE(w.label2()->text(), QStringLiteral("数据库已从 2.3 升级到 2.4"));
    QVERIFY(conn().open(install.env.path(QStringLiteral("db.mdb"))));
    QCOMPARE(install.version(), QStringLiteral("2.4"));
    QTRY_VERIFY(QFileInfo::exists(install.env.path(QStringLiteral("started"))));
}

void TstUpdate::runningMainProgramIsRefused()
{
    Install install(m_server);
    QFile::remove(Update1::mainProgramPath());
    // A real running process is needed here, so a copy of sleep takes the main program's place.
    // The old file is removed first because QFile::copy does not overwrite.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), Update1::mainProgramPath()));
    const QByteArray hash = test::hashOf(Update1::mainProgramPath());
    QProcess running;
    running.start(Update1::mainProgramPath(), {QStringLiteral("30")});
    QVERIFY(running.waitForStarted());
    QVERIFY(startUpdater(0));
    const int before = requestsFor(Update1::mainProgramUrlPath());
    Update1 w(conn());
    w.PushButton_Click();
    // Ended before the comparisons, because a failing one returns from the test at once.
    running.kill();
    running.waitForFinished();

    QCOMPARE(install.env.prompt.texts(), QStringList{Update1::closeMainProgramText()});
    QCOMPARE(install.env.prompt.last()->icon, Prompt::Critical);
    QCOMPARE(test::hashOf(Update1::mainProgramPath()), hash);
    QCOMPARE(requestsFor(Update1::mainProgramUrlPath()), before);
    QCOMPARE(install.version(), QString());   // nothing written
    QVERIFY(w.pushButton()->isEnabled());
    QVERIFY(!install.env.prompt.exited);
}

void TstUpdate::migrationFailureFetchesNothing()
{
    Install install(m_server);
    QVERIFY(startUpdater(0));
    // Step 2.0 finds its table already there and fails.
    conn().exec(QStringLiteral("CREATE TABLE DT_单据参数 (x TEXT)"));
    // Counts requests for any path, so the test shows that after a failed migration nothing at all
    // is fetched.
    const int before = m_server.requests().size();
    Update1 w(conn());
    w.PushButton_Click();
    QCOMPARE(install.env.prompt.shown.size(), 1);
    QVERIFY(install.env.prompt.shown[0].text.startsWith(QStringLiteral("更新数据库，出错了。")));
    QCOMPARE(install.env.prompt.shown[0].title, QStringLiteral("操作失败"));
    QCOMPARE(m_server.requests().size(), before);
    QFile program(Update1::mainProgramPath());
    QVERIFY(program.open(QIODevice::ReadOnly));
    QCOMPARE(program.readAll(), QByteArray("old program"));
    QVERIFY(w.pushButton()->isEnabled());
}

void TstUpdate::failedDownloadLeavesTheProgramAndEnablesTheButton_data()
{
    using Answer = LoopbackServer::Answer;
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("advice");   // the downloads' one advice for the cause
    // For a program of 1000 bytes half is 500, and the 206 row expects the range 0-499/1000, as
    // the last position is inclusive.
    const qint64 half = newProgram().size() / 2;
    const QString server = QStringLiteral("这是软件供应商服务器的问题，与您的网络和电脑无关；请稍后点击“开始下载”再试，"
                                          "仍然不行请联系软件供应商。");
    const QString cut = QStringLiteral("可能是网络中断或服务器出错造成的，请稍后点击“开始下载”再试；多次都不行，请联系软件供应商。");
    QTest::newRow("empty") << Answer{200, QByteArray()} << "为空" << server;
    QTest::newRow("no length, cut halfway") << Answer{200, newProgram(), false, half} << "长度" << cut;
    QTest::newRow("short") << Answer{200, newProgram(), true, half} << "不完整" << cut;
    QTest::newRow("404") << Answer{404, "gone"} << "404" << server;
    QTest::newRow("not a program") << Answer{200, "<html>maintenance</html>"} << "不是程序" << server;
    // The 0.5 seconds in this text are the 500 ms the test sets as its timeout; both have to
    // change together.
    QTest::newRow("hang") << Answer{200, newProgram(), true, -1, true} << "服务器在0.5秒内没有回应（等待超时）。"
                          << QStringLiteral("可能是网络不稳定或服务器繁忙造成的，请稍后点击“开始下载”再试；"
                                            "多次都不行，请检查网络连接或联系软件供应商。");
    // A host or proxy that sends a part: the installed program stays whole.
    QTest::newRow("206, the first half with its range")
        << LoopbackServer::firstHalfOf(newProgram())
        << QStringLiteral("下载不完整：服务器只发来了文件的一部分（HTTP 206 Partial Content，Content-Range: bytes 0-%1/%2）。")
               .arg(half - 1)
               .arg(newProgram().size())
        << cut;
    // The stated length matches what is sent, so the transfer itself looks complete. Only a look
    // at the program's contents shows that they point past the end of the file.
    QTest::newRow("length of the half, the half")
        << Answer{200, newProgram().left(half)} << QStringLiteral("超出了文件的末尾（文件只有%1字节）。").arg(half) << cut;
}

void TstUpdate::failedDownloadLeavesTheProgramAndEnablesTheButton()
{
    QFETCH(LoopbackServer::Answer, answer);
    QFETCH(QString, reason);
    QFETCH(QString, advice);
    Install install(m_server);
    QVERIFY(startUpdater(0));
    Update1 w(conn());
    w.setDownloadTimeout(500);
    m_server.setAnswer(Update1::mainProgramUrlPath(), answer);
    const QString text = QStringLiteral("出错:update1.frm，过程：Inet1_StateChanged,原因是：");
    // The first press migrates, a second one finds the database current;
    // both say so beside the download's failure, and only the first speaks
    // of an upgrade of the database.
    for (const QString& migrated : {QStringLiteral("数据库已从 初始版本 升级到 2.4"), QStringLiteral("数据库已是 2.4 版，无需升级。")}) {
        // Read off the expected text: the first round upgrades, the second does not, and the
        // closing sentence of the message differs accordingly.
        const bool upgraded = !migrated.endsWith(QStringLiteral("无需升级。"));
        install.env.prompt.clear();
        w.PushButton_Click();
        QCOMPARE(install.env.prompt.shown.size(), 1);
        const QString shown = install.env.prompt.shown[0].text;
        QVERIFY2(shown.startsWith(text) && shown.contains(reason)
                     && shown.contains(QStringLiteral("\r\n") + advice + QStringLiteral("\r\n\r\n") + migrated)
                     && shown.endsWith(migrated + (upgraded ? QStringLiteral("\r\n数据库的升级已经完成，只是主程序没有下载成功，原来的主程序没有改动。")
                                                            : QStringLiteral("\r\n主程序没有下载成功，原来的主程序没有改动。"))),
                 qPrintable(shown));
        QCOMPARE(w.label2()->text(), migrated);
        QCOMPARE(readAll(Update1::mainProgramPath()), QByteArray("old program"));
        QCOMPARE(QFile::permissions(Update1::mainProgramPath()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), kMode);
        // No partial download may remain. Hidden files are asked for explicitly, as entryList
        // would otherwise pass over names that begin with a dot.
        QCOMPARE(QDir(install.env.folder()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(w.pushButton()->isEnabled());
        QVERIFY(!install.env.prompt.exited);
        QCOMPARE(install.version(), QStringLiteral("2.4"));   // the migration stays
    }
    // A press after the failure repeats the download.
    m_server.setBody(Update1::mainProgramUrlPath(), newProgram());
    install.env.prompt.clear();
    w.PushButton_Click();
    QCOMPARE(install.env.prompt.texts(), (QStringList{QStringLiteral("升级成功！"), QString()}));
    QTRY_VERIFY(QFileInfo::exists(install.env.path(QStringLiteral("started"))));
}

void TstUpdate::waitsForTheMainProgramsLock()
{
    Install install(m_server);
    auto mainProgram = std::make_unique<DatabaseLock>(install.env.path(QStringLiteral("db.mdb")));
    QCOMPARE(mainProgram->tryLock(), DatabaseLock::Locked);
    QObject scope; // the timer must not outlive the lock it releases
    // The lock is released after 300 ms, well within the 5000 allowed. The timer belongs to this
    // thread, so it fires only if startUpdater handles events while it waits.
    QTimer::singleShot(300, &scope, [&] { mainProgram.reset(); });
    QVERIFY(startUpdater(5000));
    QVERIFY(install.env.prompt.shown.isEmpty());
    QVERIFY(conn().isOpen());
}

void TstUpdate::givesUpWhenTheLockStaysHeld()
{
    Install install(m_server);
    DatabaseLock mainProgram(install.env.path(QStringLiteral("db.mdb")));
    QCOMPARE(mainProgram.tryLock(), DatabaseLock::Locked);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!startUpdater(400));
    // Shows that the updater used its full waiting time and did not give up at the first refusal.
    QVERIFY(clock.elapsed() >= 400);
    QCOMPARE(install.env.prompt.texts(), QStringList{Update1::closeMainProgramText()});
    QVERIFY(!conn().isOpen());
}

void TstUpdate::versionLabelIsTheUpdatersOwn()
{
    test::TestEnv env;
    Update1 w(conn());
    // The test neither starts the updater nor writes an update.ini, so the version shown does not
    // depend on either.
    QCOMPARE(w.label1()->text(), QStringLiteral(" V2.2.969"));
    QCOMPARE(w.windowTitle(), QStringLiteral("OrleskNote-软件升级..."));
    QCOMPARE(w.pushButton()->text(), QStringLiteral("开始下载"));
}

// Update1 is a window with labels and a button, so this test needs a full GUI application.
QTEST_MAIN(TstUpdate)
#include "tst_update.moc"
