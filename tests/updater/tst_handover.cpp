// The hand-over between the built programs: `update` lets go of the
// database before it starts the main program, so the main program never
// refuses to start; a program that finds the database held waits a moment,
// then names the program holding it.
#include "platform/db/DatabaseLock.h"
#include "LoopbackServer.h"
#include "services/MainModule.h"
#include "TestEnv.h"
#include "updater/Schema.h"
#include "updater/Update1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace orl;

namespace {
QString builtProgram(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/") + name;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program holding the database's lock and its process id, once some
// program other than this test holds it (waits up to waitMs).
struct Holder {
    QString name;
    qint64 pid = 0;
};
Holder waitForHolder(const QString& db, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        QLockFile file(DatabaseLock::lockFileFor(db));
        Holder h;
        QString host;
        if (file.getLockInfo(&h.pid, &host, &h.name) && h.pid != QCoreApplication::applicationPid()
            && ::kill(pid_t(h.pid), 0) == 0)
            return h;
        QTest::qWait(20);
    }
    return {};
}

// Ends a main program that the hand-over started (it runs detached, so
// this test cannot reap it: gone or a zombie counts as ended).
void endProgram(qint64 pid)
{
    ::kill(pid_t(pid), SIGKILL);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z")
            return;
        QTest::qWait(10);
    }
}
// Ends, whatever the test's outcome, the programs it started from folder
// (a main program that refused to start waits on its message for ever).
struct EndProgramsIn {
    QString program;
    ~EndProgramsIn()
    {
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& pid : pids)
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
                endProgram(pid.toLongLong());
    }
};
} // namespace

class TstHandover : public QObject {
    Q_OBJECT
private slots:
    void updateThenMainProgramTwentyTimes();
    void partOfTheMainProgramLeavesTheInstalledOne_data();
    void partOfTheMainProgramLeavesTheInstalledOne();
    void heldDatabaseNamesItsHolder();
};

void TstHandover::updateThenMainProgramTwentyTimes()
{
    const QByteArray mainProgram = readAll(builtProgram(QStringLiteral("OrleskNote")));
    QVERIFY(!mainProgram.isEmpty());
    LoopbackServer server;
    QVERIFY(server.listen());
    server.setBody(Update1::mainProgramUrlPath(), mainProgram);
    test::TestEnv env(false);
    const QString db = env.path(QStringLiteral("db.mdb"));
    QVERIFY(schema::createFreshDatabase(db));
    test::pointMakerHostAt(env, server.baseUrl());
    test::writeFile(Update1::mainProgramPath(), "old program",
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const EndProgramsIn started{Update1::mainProgramPath()};

    for (int round = 1; round <= 20; ++round) {
        // What `update` does from its start to its end.
        QVERIFY2(startUpdater(5000), qPrintable(env.prompt.texts().join(QLatin1Char('|'))));
        {
            Update1 w(conn());
            w.PushButton_Click();
        }
        QCOMPARE(env.prompt.texts(), (QStringList{QStringLiteral("升级成功！"), QString()}));
        env.prompt.clear();
        // The real main program it started takes the database; one that
        // refused would hold nothing and wait on its message.
        const Holder h = waitForHolder(db, 60000);
        QVERIFY2(h.name == QStringLiteral("OrleskNote"), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(h.name)));
        endProgram(h.pid);
        conn().close();
        releaseDatabaseLock();
    }
    QCOMPARE(readAll(Update1::mainProgramPath()), mainProgram);
}

// A host or proxy that sends half of the real main program, as a part with
// its range or as a whole of half the length: `update` refuses it by name
// and the installed main program keeps every byte.
void TstHandover::partOfTheMainProgramLeavesTheInstalledOne_data()
{
    QTest::addColumn<bool>("ranged");
    QTest::addColumn<QString>("reason");
    QTest::newRow("206 with its range") << true << "下载不完整：服务器只发来了文件的一部分（HTTP 206 Partial Content";
    QTest::newRow("the half, announced as the whole") << false << "下载的程序不完整：";
}

void TstHandover::partOfTheMainProgramLeavesTheInstalledOne()
{
    QFETCH(bool, ranged);
    QFETCH(QString, reason);
    const QByteArray mainProgram = readAll(builtProgram(QStringLiteral("OrleskNote")));
    QVERIFY(!mainProgram.isEmpty());
    LoopbackServer server;
    QVERIFY(server.listen());
    server.setAnswer(Update1::mainProgramUrlPath(), ranged ? LoopbackServer::firstHalfOf(mainProgram)
                                                           : LoopbackServer::Answer{200, mainProgram.left(mainProgram.size() / 2)});
    test::TestEnv env(false);
    QVERIFY(schema::createFreshDatabase(env.path(QStringLiteral("db.mdb"))));
    test::pointMakerHostAt(env, server.baseUrl());
    test::writeFile(Update1::mainProgramPath(), mainProgram,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(startUpdater(5000));
    {
        Update1 w(conn());
        w.PushButton_Click();
    }
    conn().close();
    releaseDatabaseLock();
    QCOMPARE(env.prompt.shown.size(), 1);
    const QString shown = env.prompt.shown[0].text;
    QVERIFY2(shown.contains(QStringLiteral("原因是：") + reason)
                 && shown.endsWith(QStringLiteral("主程序没有下载成功，原来的主程序没有改动。")),
             qPrintable(shown));
    QVERIFY(!env.prompt.exited);
    QCOMPARE(readAll(Update1::mainProgramPath()), mainProgram);
}

void TstHandover::heldDatabaseNamesItsHolder()
{
    test::TestEnv env(false);
    const QString db = env.path(QStringLiteral("db.mdb"));
    QVERIFY(schema::createFreshDatabase(db));
    for (const QString& name : {DatabaseLock::updaterName(), QStringLiteral("OrleskNote")}) {
        QProcess program;
        program.start(builtProgram(name), {});
        QVERIFY(program.waitForStarted());
        const Holder h = waitForHolder(db, 60000);
        QCOMPARE(h.name, name);
        QCOMPARE(h.pid, program.processId());

        // A main program starting now waits its moment, then says who
        // holds the file.
        env.prompt.clear();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!lockDatabase(db, 3000));
        QVERIFY(clock.elapsed() >= 3000);
        QCOMPARE(env.prompt.texts(), QStringList{DatabaseLock::heldByOtherText(name)});
        // The updater started now asks to close a main program, and only that.
        env.prompt.clear();
        QVERIFY(!startUpdater(200));
        QCOMPARE(env.prompt.texts(), QStringList{name == QStringLiteral("OrleskNote") ? Update1::closeMainProgramText()
                                                                                   : DatabaseLock::heldByOtherText(name)});
        program.kill();
        program.waitForFinished();
    }
    QCOMPARE(DatabaseLock::heldByOtherText(QStringLiteral("update")),
             QStringLiteral("升级程序 update 正在使用这个数据库，请等升级结束后再打开。"));
    QCOMPARE(DatabaseLock::heldByOtherText(QStringLiteral("OrleskNote")),
             QStringLiteral("OrleskNote 程序已在运行，同一个数据库不能同时打开两份。"));
}

QTEST_MAIN(TstHandover)
#include "tst_handover.moc"
