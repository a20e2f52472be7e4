// One copy of the program per database file.
#include "platform/db/DatabaseLock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <signal.h>

using namespace orl;

namespace {
const char* const kHoldVariable = "ORL_TEST_HOLD_DB_LOCK";

// A second copy of this test program that takes the lock and waits to be
// killed, so the lock is held by a process that does not end by itself.
class Holder {
public:
    explicit Holder(const QString& databaseFile)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHoldVariable), databaseFile);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Holder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QByteArray answer()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        return m_process.readLine().trimmed();
    }
    // Ends the holder the way a crash does: no unlock, the lock file stays.
    void crash()
    {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

int holdLock(const QString& databaseFile)
{
    DatabaseLock lock(databaseFile);
    const bool locked = lock.tryLock() == DatabaseLock::Locked;
    std::printf("%s\n", locked ? "locked" : "refused");
    std::fflush(stdout);
    // Hold it until killed (or until stdin closes).
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
    }
    return 0;
}
} // namespace

class TstDbLock : public QObject {
    Q_OBJECT
private slots:
    void secondLockInThisProcessIsRefused()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("db.mdb"));
        DatabaseLock first(db), second(db);
        QCOMPARE(first.tryLock(), DatabaseLock::Locked);
        QVERIFY(DatabaseLock::heldByThisProcess(db));
        QString error;
        QCOMPARE(second.tryLock(&error), DatabaseLock::HeldByOther);
        // The lock file names the holding program: this test.
        QCOMPARE(second.holder(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QCOMPARE(error, second.holder() + QStringLiteral(" 程序已在运行，同一个数据库不能同时打开两份。"));
        QVERIFY(first.isLocked());
        first.unlock();
        QVERIFY(!DatabaseLock::heldByThisProcess(db));
        QVERIFY(!QFile::exists(DatabaseLock::lockFileFor(db)));
        QCOMPARE(second.tryLock(), DatabaseLock::Locked);
    }

    void otherFileIsNotLocked()
    {
        QTemporaryDir dir;
        DatabaseLock a(dir.filePath(QStringLiteral("db.mdb"))), b(dir.filePath(QStringLiteral("other.mdb")));
        QCOMPARE(a.tryLock(), DatabaseLock::Locked);
        QCOMPARE(b.tryLock(), DatabaseLock::Locked);
        QCOMPARE(DatabaseLock::lockFileFor(dir.filePath(QStringLiteral("db.mdb"))),
                 dir.filePath(QStringLiteral("db.mdb.lock")));
    }

    void otherProcessHoldsItUntilItCrashes()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("db.mdb"));
        Holder holder(db);
        QCOMPARE(holder.answer(), QByteArray("locked"));
        DatabaseLock mine(db);
        QCOMPARE(mine.tryLock(), DatabaseLock::HeldByOther);
        QVERIFY(!DatabaseLock::heldByThisProcess(db));

        holder.crash();
        QVERIFY(QFile::exists(DatabaseLock::lockFileFor(db))); // left behind
        QCOMPARE(mine.tryLock(), DatabaseLock::Locked);

        // And now the other way round.
        Holder late(db);
        QCOMPARE(late.answer(), QByteArray("refused"));
    }

    void unreadableOldLockFileIsTakenOver()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("db.mdb"));
        QFile f(DatabaseLock::lockFileFor(db));
        QVERIFY(f.open(QIODevice::WriteOnly)); // empty: a crash while it was written
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        f.close();
        DatabaseLock lock(db);
        QCOMPARE(lock.tryLock(), DatabaseLock::Locked);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kHoldVariable))
        return holdLock(qEnvironmentVariable(kHoldVariable));
    TstDbLock t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dblock.moc"
