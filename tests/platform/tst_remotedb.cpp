// The remote database layer: settings from vip.ini, connection strings,
// the procedure call per dialect, and calls against a real PostgreSQL
// through psqlODBC (a throw-away cluster this test starts).
#include "PgCluster.h"
#include "TestEnv.h"

#include "platform/odbc/RemoteDatabase.h"
#include "platform/text/IniFile.h"

#include <QElapsedTimer>
#include <QTest>

using namespace orl;

namespace {

ProcedureCall consumptionCall(const QString& id, const QString& name, const QVariant& amount)
{
    ProcedureCall c;
    c.procedure = QStringLiteral("DT_消费概表insert");
    // Order counts: refusalAndFailures reaches @ShiJian as inputs[3]. The apostrophe in @Kid and
    // the Chinese texts put quoting and encoding to the test in every call built here.
    c.inputs = {{QStringLiteral("@id"), id},
                {QStringLiteral("@MingCheng"), name},
                {QStringLiteral("@JinE"), amount},
                {QStringLiteral("@ShiJian"), QStringLiteral("2015-09-26 10:11:12")},
                {QStringLiteral("@Kid"), QStringLiteral("K'1")},
                {QStringLiteral("@XingMing"), QStringLiteral("王五")},
                {QStringLiteral("@YongHuID"), QStringLiteral("1")},
                {QStringLiteral("@YongHuMing"), QStringLiteral("系统管理员")}};
    c.outputName = QStringLiteral("@return");
    return c;
}

} // namespace

class TstRemoteDb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void settingsFromIni_data();
    void settingsFromIni();
    void connectionStringBracesValues();
    void callTextPerDialect();
    void callStoresExactTextsAndAnswersTheOutput();
    void refusalAndFailures();
    void commandTimeout();
    void unreachableServer_data();
    void unreachableServer();

private:
    // One cluster serves all tests; unreachableServer stops it and has to start it again.
    test::PgCluster m_pg;
    RemoteSettings m_settings;
};

void TstRemoteDb::initTestCase()
{
    QString error;
    QVERIFY2(m_pg.start(&error), qPrintable(error));
    QVERIFY2(m_pg.createConsumptionProcedure(&error), qPrintable(error));
    // The folder with vip.ini is needed only while load() reads it; m_settings keeps the result
    // for the later tests. A failed check in initTestCase makes Qt Test skip them.
    test::TestEnv env(false);
    m_pg.writeVipIni(env.folder());
    m_settings = RemoteSettings::load();
}

void TstRemoteDb::settingsFromIni_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("dialect");
    QTest::newRow("no file: the defaults") << QString() << "FreeTDS" << 1433 << int(RemoteSettings::SqlServer);
    QTest::newRow("postgres driver") << "[Remote]\r\nDriver=PostgreSQL Unicode\r\nPort=5433\r\n" << "PostgreSQL Unicode"
                                     << 5433 << int(RemoteSettings::PostgreSql);
    // The section name is in lower case, no port is given, and the dialect has to come from the
    // file name in the driver's path.
    QTest::newRow("driver by path") << "[remote]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n"
                                    << "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so" << 1433
                                    << int(RemoteSettings::PostgreSql);
    // Here the driver's name tells nothing, so the Dialect key decides; a port that is no number
    // falls back to 1433.
    QTest::newRow("dialect named") << "[Remote]\nDriver=MyDriver\nDialect=PostgreSQL\nPort=abc\n" << "MyDriver" << 1433
                                   << int(RemoteSettings::PostgreSql);
}

void TstRemoteDb::settingsFromIni()
{
    QFETCH(QString, ini);
    QFETCH(QString, driver);
    QFETCH(int, port);
    QFETCH(int, dialect);
    test::TestEnv env(false);
    // Null, unlike merely empty, means no file at all. The block closes f, so the text is on disk
    // before load() reads it.
    if (!ini.isNull()) {
        QFile f(env.path(QStringLiteral("vip.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
    }
    const RemoteSettings s = RemoteSettings::load();
    QCOMPARE(s.driver, driver);
    QCOMPARE(s.port, port);
    QCOMPARE(int(s.dialect), dialect);
    QCOMPARE(s.password, QStringLiteral("mqd4716"));
}

void TstRemoteDb::connectionStringBracesValues()
{
    RemoteSettings s;
    // Members not set here keep their defaults, which supply the driver, port and database
    // expected below. Braces keep the semicolon in a;b from ending the value, and a closing brace
    // inside is doubled: p}w becomes {p}}w}. The server's name needs no braces.
    s.server = QStringLiteral("db.example");
    s.user = QStringLiteral("a;b");
    s.password = QStringLiteral("p}w");
    QCOMPARE(s.connectionString(),
             QStringLiteral("DRIVER={FreeTDS};SERVER=db.example;PORT=1433;DATABASE=VIP;UID={a;b};PWD={p}}w};"
                            "TDS_Version=7.4;ClientCharset=UTF-8;"));
}

void TstRemoteDb::callTextPerDialect()
{
    ProcedureCall c;
    // A closing bracket would end the name in SQL Server's bracket quoting, so it is doubled
    // there; within PostgreSQL's double quotes it needs nothing. Of the input names one has the @
    // and one has not: the first dialect adds it where missing, the other strips it.
    c.procedure = QStringLiteral("P]x");
    c.inputs = {{QStringLiteral("@a"), 1}, {QStringLiteral("b"), QStringLiteral("x'y")}};
    c.outputName = QStringLiteral("@return");
    QCOMPARE(c.text(RemoteSettings::SqlServer),
             QStringLiteral("SET NOCOUNT ON; DECLARE @orl_out smallint; SET @orl_out = ?; "
                            "EXEC [P]]x] @a = ?, @b = ?, @return = @orl_out OUTPUT; SELECT @orl_out AS orl_out;"));
    // Values follow the order of the question marks. For SQL Server the output's starting 0 comes
    // first, since its SET stands ahead of the EXEC; for PostgreSQL it is the last argument.
    QCOMPARE(c.values(RemoteSettings::SqlServer), (Params{0, 1, QStringLiteral("x'y")}));
    QCOMPARE(c.text(RemoteSettings::PostgreSql), QStringLiteral("CALL \"P]x\"(\"a\" => ?, \"b\" => ?, \"return\" => ?)"));
    QCOMPARE(c.values(RemoteSettings::PostgreSql), (Params{1, QStringLiteral("x'y"), 0}));
}

void TstRemoteDb::callStoresExactTextsAndAnswersTheOutput()
{
    RemoteDatabase db;
    QString error;
    QVERIFY2(db.open(m_settings, &error), qPrintable(error));
    const QString name = QStringLiteral("洗头，O'Brien's \"特价\" 50%_");
    QCOMPARE(db.call(consumptionCall(QStringLiteral("R1"), name, 12.3456), 30), 0);
    // psql reads the row back by a way other than ODBC, so an encoding error on the way in cannot
    // cancel itself out on the way back.
    QCOMPARE(m_pg.psqlValue(QStringLiteral("SELECT \"MingCheng\" || '|' || \"JinE\" || '|' || \"Kid\" || '|' || "
                                           "\"XingMing\" || '|' || \"ShiJian\" FROM \"消费概表\" WHERE id = 'R1'")),
             name + QStringLiteral("|12.3456|K'1|王五|2015-09-26 10:11:12"));
}

void TstRemoteDb::refusalAndFailures()
{
    RemoteDatabase db;
    QString error;
    QVERIFY2(db.open(m_settings, &error), qPrintable(error));
    QCOMPARE(db.call(consumptionCall(QStringLiteral("R2"), QStringLiteral("a"), 1.0), 30), 0);
    // The same id again: the procedure refuses with 1.
    QCOMPARE(db.call(consumptionCall(QStringLiteral("R2"), QStringLiteral("b"), 1.0), 30), 1);
    // A value the server cannot take fails the call.
    ProcedureCall bad = consumptionCall(QStringLiteral("R3"), QStringLiteral("c"), 1.0);
    // Index 3 is @ShiJian. A refusal is an answer, returned as a number, while an error from the
    // server is thrown as DbError.
    bad.inputs[3].second = QStringLiteral("not a time");
    QVERIFY_THROWS_EXCEPTION(DbError, db.call(bad, 30));
    // A procedure that is not there.
    ProcedureCall missing = consumptionCall(QStringLiteral("R4"), QStringLiteral("d"), 1.0);
    missing.procedure = QStringLiteral("no_such_procedure");
    QVERIFY_THROWS_EXCEPTION(DbError, db.call(missing, 30));
    QCOMPARE(m_pg.psqlValue(QStringLiteral("SELECT count(*) FROM \"消费概表\" WHERE id IN ('R3', 'R4')")),
             QStringLiteral("0"));
    // The connection still serves after a failed call.
    QCOMPARE(db.call(consumptionCall(QStringLiteral("R5"), QStringLiteral("e"), 1.0), 30), 0);
}

void TstRemoteDb::commandTimeout()
{
    QVERIFY(m_pg.psql(QStringLiteral("CREATE OR REPLACE PROCEDURE slow(INOUT \"return\" smallint DEFAULT 0) "
                                     "LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(300); END $$;")));
    RemoteDatabase db;
    QString error;
    QVERIFY2(db.open(m_settings, &error), qPrintable(error));
    ProcedureCall c;
    c.procedure = QStringLiteral("slow");
    c.outputName = QStringLiteral("@return");
    // The limit is given per call, in seconds.
    const int timeoutSeconds = 1;
    QElapsedTimer t;
    t.start();
    QVERIFY_THROWS_EXCEPTION(DbError, db.call(c, timeoutSeconds));
    // The procedure sleeps five minutes: ending within one proves the
    // command timeout ended it.
    QVERIFY2(t.elapsed() < test::kTimeoutEndsWithinMs, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
}

void TstRemoteDb::unreachableServer_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("wrong port") << false;
    QTest::newRow("server stopped") << true;
}

void TstRemoteDb::unreachableServer()
{
    QFETCH(bool, stopped);
    RemoteSettings s = m_settings;
    // The wrong port is 1, or 2 should the cluster itself listen on 1.
    if (stopped)
        QVERIFY(m_pg.stop());
    else
        s.port = m_pg.port() == 1 ? 2 : 1;
    RemoteDatabase db;
    QString error;
    // The answer is only kept here: a failing QVERIFY returns at once, so checking before the
    // restart could leave the cluster stopped for whatever runs next.
    const bool opened = db.open(s, &error);
    if (stopped) {
        QString startError;
        QVERIFY2(m_pg.start(&startError), qPrintable(startError));
    }
    QVERIFY(!opened);
    QVERIFY(!error.isEmpty());
    QVERIFY(!db.isOpen());
    // Calling on a connection that never opened must throw as well, not return a number that reads
    // as the procedure's answer.
    QVERIFY_THROWS_EXCEPTION(DbError, db.call(consumptionCall(QStringLiteral("R9"), QStringLiteral("x"), 1.0), 30));
}

QTEST_MAIN(TstRemoteDb)
#include "tst_remotedb.moc"
