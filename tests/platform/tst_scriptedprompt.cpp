// The tests' stand-in for the dialogs guards every other test: a dialog
// shown while a write transaction is open on the program's connection fails
// the test that showed it. A guard that never fired would let every such
// fault through silently, so the guard itself is run here: in a child run of
// this program, whose failure (or pass) is what is checked.

#include "TestEnv.h"
#include "platform/prompt/Prompt.h"

#include <QProcess>
#include <QtTest>
#include <sqlite3.h>

using namespace orl;

namespace {

const char* const kChildVar = "ORL_PROMPT_GUARD_CASE";

// Opens the kind of transaction a case names on the program's connection.
void openTransaction(Database& db, const QByteArray& kind)
{
    sqlite3* handle = db.nativeHandle();
    auto sql = [handle](const char* statement) {
        char* error = nullptr;
        if (sqlite3_exec(handle, statement, nullptr, nullptr, &error) != SQLITE_OK) {
            const QByteArray why = QByteArray(statement) + ": " + (error ? error : "?");
            sqlite3_free(error);
            QFAIL(why.constData());
        }
    };
    if (kind == "begin") {
        db.begin();
        db.exec(QStringLiteral("UPDATE 自动编号 SET id = id"));
    } else if (kind == "immediate") {
        sql("BEGIN IMMEDIATE");
    } else if (kind == "deferred-write") {
        sql("BEGIN");
        sql("UPDATE 自动编号 SET id = id");
    } else if (kind == "read") {
        sql("BEGIN");
        sql("SELECT count(*) FROM 用户表");
    } else if (kind == "committed") {
        db.begin();
        db.exec(QStringLiteral("UPDATE 自动编号 SET id = id"));
        db.commit();
    }
}

} // namespace

class TstScriptedPrompt : public QObject {
    Q_OBJECT
private slots:
    // Run only as the child of guardJudgesTheDialog: shows a dialog in the
    // case's transaction.
    void child()
    {
        const QByteArray kind = qgetenv(kChildVar);
        if (kind.isEmpty())
            QSKIP("run by guardJudgesTheDialog in a child process");
        test::TestEnv env;
        openTransaction(env.db(), kind);
        warn(QStringLiteral("保存成功"), QStringLiteral("成功"));
    }

    void guardJudgesTheDialog_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("fails");
        QTest::newRow("through begin()") << QByteArray("begin") << true;
        QTest::newRow("BEGIN IMMEDIATE in SQL text") << QByteArray("immediate") << true;
        QTest::newRow("deferred, after a write") << QByteArray("deferred-write") << true;
        QTest::newRow("read transaction") << QByteArray("read") << false;
        QTest::newRow("after the commit") << QByteArray("committed") << false;
    }

    void guardJudgesTheDialog()
    {
        QFETCH(QByteArray, kind);
        QFETCH(bool, fails);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVar), QString::fromLatin1(kind));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child")});
        QVERIFY2(run.waitForFinished(test::kTimeoutEndsWithinMs), "the child run did not end");
        const QString out = QString::fromUtf8(run.readAll());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        const bool failed = run.exitCode() != 0;
        QVERIFY2(failed == fails,
                 qPrintable((fails ? QStringLiteral("the dialog inside the write transaction passed:\n")
                                   : QStringLiteral("a dialog outside any write transaction failed:\n"))
                            + out));
        if (fails)
            QVERIFY2(out.contains(QStringLiteral("message \"保存成功\" (成功) shown while a write transaction is open")),
                     qPrintable(out));
        else
            QVERIFY2(out.contains(QStringLiteral(" 0 failed, 0 skipped")), qPrintable(out));
    }
};

QTEST_MAIN(TstScriptedPrompt)
#include "tst_scriptedprompt.moc"
