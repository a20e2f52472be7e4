// The program `update` in a program folder of its own: the exchange file's
// versions, the wait for the main program's lock, the migration, the
// download over the installed main program and the hand-over to it.
#include "platform/db/Database.h"
#include "platform/db/DatabaseLock.h"
#include "platform/net/LoopbackServer.h"
#include "services/MainModule.h"
#include "TestEnv.h"
#include "updater/Migration.h"
#include "updater/Schema.h"
#include "updater/Update1.h"
#include "updater/UpdateIni.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace orl;

namespace {
const QByteArray kNewProgram = "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n";
const auto kMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                   | QFileDevice::ExeGroup;

// A program folder holding a database at the base schema (before 2.0), an
// installed main program and net.ini pointing at the server.
struct Install {
    explicit Install(LoopbackServer& server) : env(false)
    {
        Database db(QStringLiteral("base"));
        QString error;
        if (!db.create(env.path(QStringLiteral("db.mdb")), &error))
            throw std::runtime_error(error.toStdString());
        schema::createBaseSchema(db);
        db.close();
        test::writeFile(Update1::mainProgramPath(), "old program", kMode);
        test::pointMakerHostAt(env, server.baseUrl());
    }
    ~Install()
    {
        conn().close();
        releaseDatabaseLock();
    }
    QString version() { return schema::readVersion(conn()); }
    test::TestEnv env;
};
} // namespace

class TstUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_server.listen()); }
    void init() { m_server.setBody(Update1::mainProgramUrlPath(), kNewProgram); }

    void readUpdateIni_data();
    void readUpdateIni();
    void migratesReplacesAndStartsTheMainProgram();
    void exchangeFileVersionWhenTheTableHasNoRow();
    void runningMainProgramIsRefused();
    void migrationFailureFetchesNothing();
    void failedDownloadLeavesTheProgramAndEnablesTheButton();
    void waitsForTheMainProgramsLock();
    void givesUpWhenTheLockStaysHeld();
    void versionLabelIsTheUpdatersOwn();

private:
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
    QTest::newRow("both keys, GBK") << QByteArray("[Version]\r\n\xb3\xcc\xd0\xf2\xb0\xe6\xb1\xbe\xba\xc5=2.2.969\r\n"
                                                  "\xca\xfd\xbe\xdd\xbf\xe2\xb0\xe6\xb1\xbe=2.3\r\n")
                                    << "2.2.969" << "2.3";
    QTest::newRow("database key removed") << QByteArray("[Version]\r\n\xb3\xcc\xd0\xf2\xb0\xe6\xb1\xbe\xba\xc5=2.2.969\r\n")
                                          << "2.2.969" << "";
    QTest::newRow("other section only") << QByteArray("[Other]\r\nx=1\r\n") << "" << "";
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
    QString p = QStringLiteral("x"), d = QStringLiteral("x");
    read_update_ini(p, d);
    QCOMPARE(p, program);
    QCOMPARE(d, database);
}

void TstUpdate::migratesReplacesAndStartsTheMainProgram()
{
    Install install(m_server);
    QVERIFY(startUpdater(0));
    QCOMPARE(install.version(), QString());
    Update1 w(conn());
    w.PushButton_Click();

    QCOMPARE(install.env.prompt.texts(), (QStringList{QStringLiteral("升级成功！"), QString()}));
    QVERIFY(install.env.prompt.exited);
    QCOMPARE(install.version(), QStringLiteral("2.4"));
    QVERIFY(conn().tableExists(QStringLiteral("DT_打印参数")));
    QFile program(Update1::mainProgramPath());
    QVERIFY(program.open(QIODevice::ReadOnly));
    QCOMPARE(program.readAll(), kNewProgram);
    QCOMPARE(program.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), kMode);
    QTRY_VERIFY(QFileInfo::exists(install.env.path(QStringLiteral("started"))));
    QCOMPARE(w.label3()->text(), QStringLiteral("已下载了0.000 MB,共计0.000 MB"));
}

void TstUpdate::exchangeFileVersionWhenTheTableHasNoRow()
{
    // The main program recorded 2.3 and the version row is gone: only step
    // 2.4 may run, since the tables of the earlier steps are there.
    Install install(m_server);
    {
        QVERIFY(startUpdater(0));
        QVERIFY(schema::update_db_20(conn()) && schema::update_db_22(conn()) && schema::update_db_23(conn()));
        conn().exec(QStringLiteral("DELETE FROM 版本号"));
    }
    test::writeFile(install.env.path(QStringLiteral("update.ini")),
                    "[Version]\r\n\xca\xfd\xbe\xdd\xbf\xe2\xb0\xe6\xb1\xbe=2.3\r\n");
    Update1 w(conn());
    w.PushButton_Click();
    QCOMPARE(install.env.prompt.texts(), (QStringList{QStringLiteral("升级成功！"), QString()}));
    QCOMPARE(install.version(), QStringLiteral("2.4"));
    QTRY_VERIFY(QFileInfo::exists(install.env.path(QStringLiteral("started"))));
}

void TstUpdate::runningMainProgramIsRefused()
{
    Install install(m_server);
    QFile::remove(Update1::mainProgramPath());
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), Update1::mainProgramPath()));
    const QByteArray hash = test::hashOf(Update1::mainProgramPath());
    QProcess running;
    running.start(Update1::mainProgramPath(), {QStringLiteral("30")});
    QVERIFY(running.waitForStarted());
    QVERIFY(startUpdater(0));
    const int before = requestsFor(Update1::mainProgramUrlPath());
    Update1 w(conn());
    w.PushButton_Click();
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

void TstUpdate::failedDownloadLeavesTheProgramAndEnablesTheButton()
{
    Install install(m_server);
    QVERIFY(startUpdater(0));
    Update1 w(conn());
    for (const auto& answer : {LoopbackServer::Answer{404, "gone"}, LoopbackServer::Answer{200, kNewProgram, true, 10}}) {
        m_server.setAnswer(Update1::mainProgramUrlPath(), answer);
        install.env.prompt.clear();
        w.PushButton_Click();
        QCOMPARE(install.env.prompt.shown.size(), 1);
        QVERIFY2(install.env.prompt.shown[0].text.startsWith(
                     QStringLiteral("出错:update1.frm，过程：Inet1_StateChanged,原因是：")),
                 qPrintable(install.env.prompt.shown[0].text));
        QFile program(Update1::mainProgramPath());
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), QByteArray("old program"));
        QVERIFY(w.pushButton()->isEnabled());
        QVERIFY(!install.env.prompt.exited);
        QCOMPARE(install.version(), QStringLiteral("2.4"));   // the migration stays
    }
    // A second press after the failure repeats the download.
    m_server.setBody(Update1::mainProgramUrlPath(), kNewProgram);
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
    QVERIFY(clock.elapsed() >= 400);
    QCOMPARE(install.env.prompt.texts(), QStringList{Update1::closeMainProgramText()});
    QVERIFY(!conn().isOpen());
}

void TstUpdate::versionLabelIsTheUpdatersOwn()
{
    test::TestEnv env;
    Update1 w(conn());
    QCOMPARE(w.label1()->text(), QStringLiteral(" V2.2.969"));
    QCOMPARE(w.windowTitle(), QStringLiteral("OrleskNote-软件升级..."));
    QCOMPARE(w.pushButton()->text(), QStringLiteral("开始下载"));
}

QTEST_MAIN(TstUpdate)
#include "tst_update.moc"
