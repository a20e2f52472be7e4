// The upload of consumption records to the head office, against a real
// PostgreSQL reached through psqlODBC (a throw-away cluster started here)
// that runs the head office's procedure as the project ships it: refusals,
// exact texts, unreachable servers, failing procedures, a local mark that
// fails, runs cut after the head office stored a row, two calls at once,
// other operators' rows and the repeat test.
#include "PgCluster.h"
#include "TestEnv.h"

#include "platform/grid/ListGrid.h"
#include "platform/odbc/RemoteDatabase.h"
#include "platform/text/Gbk.h"
#include "services/MainModule.h"
#include "vip/ShangChuan.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace orl;

namespace {

// Set in the environment of the test program started again as a shop's
// upload that the test can kill: one run in the program folder
// ORLESKNOTE_HOME, each message printed on a line.
const char* const kUploadChild = "ORL_UPLOAD_CHILD";

int uploadOnce()
{
    ScriptedPrompt prompt;
    QString error;
    if (!conn().open(QDir(qEnvironmentVariable("ORLESKNOTE_HOME")).filePath(QStringLiteral("db.mdb")), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    mainState().strYongHuID = QStringLiteral("1");
    {
        ShangChuan w;
        w.show();
        w.Command1_Click();
    }
    for (const QString& text : prompt.texts())
        std::printf("%s\n", qPrintable(text));
    conn().close();
    return 0;
}

std::unique_ptr<QProcess> startUploadOnce()
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // ORLESKNOTE_HOME of the test
    env.insert(QString::fromLatin1(kUploadChild), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {});
    return p;
}

// Every entry of the program folder's log.
QString logText(const test::TestEnv& env)
{
    QString out;
    const QDir log(env.path(QStringLiteral("Log")));
    for (const QString& name : log.entryList(QDir::Files, QDir::Name)) {
        QFile f(log.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out += fromGbk(f.readAll());
    }
    return out;
}

struct Row {
    QString id;
    QString op;
    int sent = 0;
    QString items = QStringLiteral("洗头");
};

void addRows(Database& db, const QList<Row>& rows)
{
    for (const Row& r : rows)
        db.exec(QStringLiteral("insert into 消费概表 (id, MingCheng, JinE, ShiJian, Kid, XingMing, YongHuMing, YongHuID, "
                               "ZhuangTai) values (?, ?, 12.5, '2015-09-26 10:11:12', 'V1', '王五', ?, ?, ?)"),
                {r.id, r.items, QStringLiteral("操作员") + r.op, r.op, r.sent});
}

// id=ZhuangTai of every local row, in id order.
QStringList marks(Database& db)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("select id, ZhuangTai from 消费概表 order by id")))
        out << r.value(0).toString() + QLatin1Char('=') + r.value(1).toString();
    return out;
}

} // namespace

class TstShangChuan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensWithTheOperatorsUnsentRows();
    void recordNumberHeldAtTheHeadOffice_data();
    void recordNumberHeldAtTheHeadOffice();
    void allAcceptedCarryExactTexts();
    void unreachableServer_data();
    void unreachableServer();
    void serverLostBetweenRows();
    void serverRestartedBetweenRows();
    void oneConnectionServesTheRun();
    void raisingProcedureLeavesTheRowUnmarked();
    void nothingToSend();
    void listReadPartWaySendsNothing();
    void failedLocalMarkStopsTheRun();
    void cutAfterTheHeadOfficeStoredARow_data();
    void cutAfterTheHeadOfficeStoredARow();
    void twoCallsForOneRecordStoreItOnce();
    void repeatTestAfterACompletedUpload();
    void stopEndsTheRepeatTestAfterThePass();
    void repeatTestEndsOnAPassThatSendsNothing_data();
    void repeatTestEndsOnAPassThatSendsNothing();
    void closingEndsTheRepeatTest();

private:
    void verifyStartState(const ShangChuan& w);
    QString remote(const QString& sql) { return m_pg.psqlValue(sql); }
    // The head office's procedure with another body, same parameters.
    bool replaceProcedure(const QString& body)
    {
        return m_pg.psql(QStringLiteral(
            "CREATE OR REPLACE PROCEDURE \"DT_消费概表insert\"(id text, \"MingCheng\" text, \"JinE\" numeric, "
            "\"ShiJian\" text, \"Kid\" text, \"XingMing\" text, \"YongHuID\" text, \"YongHuMing\" text, "
            "INOUT \"return\" smallint DEFAULT 0) LANGUAGE plpgsql AS $$ BEGIN %1 END $$;").arg(body));
    }

    // Makes the server's synchronous commits wait for a standby that never
    // comes ("nobody"), or none (empty); true once a commit is seen to wait.
    bool holdSynchronousCommits(bool hold);
    // How many commits wait for that standby.
    QString waitingCommits()
    {
        return remote(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'SyncRep'"));
    }

    test::PgCluster m_pg;
    std::unique_ptr<test::TestEnv> m_env;
};

bool TstShangChuan::holdSynchronousCommits(bool hold)
{
    if (!m_pg.psql(hold ? QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'nobody'")
                        : QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names")) ||
        !m_pg.psql(QStringLiteral("SELECT pg_reload_conf()")))
        return false;
    if (!hold)
        return QTest::qWaitFor([&] { return waitingCommits() == QLatin1String("0"); }, int(test::kTimeoutEndsWithinMs));
    // A probe commit shows the server has taken the setting; cancelled, it
    // stays committed. It leaves nothing that another commit of its session
    // (the end of a temporary table) would have to drop.
    const auto probe = m_pg.startPsql(QStringLiteral("BEGIN; SET LOCAL synchronous_commit = on; "
                                                     "CREATE TEMP TABLE probe (x int) ON COMMIT DROP; COMMIT;"));
    const bool held = QTest::qWaitFor([&] { return waitingCommits() == QLatin1String("1"); }, int(test::kTimeoutEndsWithinMs));
    // A cancel that failed leaves the probe waiting, which its wait reports.
    (void)m_pg.psql(QStringLiteral("SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE wait_event = 'SyncRep'"));
    return probe->waitForFinished(int(test::kTimeoutEndsWithinMs)) && held;
}

void TstShangChuan::initTestCase()
{
    QString error;
    QVERIFY2(m_pg.start(&error), qPrintable(error));
}

void TstShangChuan::init()
{
    QString error;
    QVERIFY2(m_pg.createConsumptionProcedure(&error), qPrintable(error));
    m_env = std::make_unique<test::TestEnv>();
    m_pg.writeVipIni(m_env->folder());
    mainState().strYongHuID = QStringLiteral("1");
    mainState().strYongHuMing = QStringLiteral("系统管理员");
}

void TstShangChuan::cleanup()
{
    conn_sql().close();
    m_env.reset();
}

void TstShangChuan::verifyStartState(const ShangChuan& w)
{
    QVERIFY(w.command(uploadcmd::Upload)->isEnabled());
    QVERIFY(w.grid1()->isEnabled());
    QVERIFY(w.label4()->isHidden());
    QVERIFY(!w.testRunning());
    QVERIFY(!w.command(uploadcmd::StopTest)->isEnabled()); // 停止上传测试 only while the test runs
}

void TstShangChuan::opensWithTheOperatorsUnsentRows()
{
    addRows(m_env->db(), {{"A1", "1"}, {"A2", "1", 1}, {"A3", "2"}, {"A4", "1"}});
    ShangChuan w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("上传消费记录数据"));
    QCOMPARE(w.grid1()->rowCount(), 2);
    QCOMPARE(w.grid1()->text(0, QStringLiteral("流水编号")), QStringLiteral("A1"));
    QCOMPARE(w.grid1()->text(1, QStringLiteral("流水编号")), QStringLiteral("A4"));
    QCOMPARE(w.label2()->text(), QStringLiteral("2条记录"));
    QVERIFY(w.label3()->isHidden());
    QVERIFY(w.label4()->isHidden());
    QVERIFY(w.pb1()->isVisible());
    QCOMPARE(w.pb1()->value(), w.pb1()->minimum() - 1); // empty
    QCOMPARE(w.command(uploadcmd::Upload)->text(), QStringLiteral("开始上传↑↑↑↑↑"));
}

void TstShangChuan::recordNumberHeldAtTheHeadOffice_data()
{
    QTest::addColumn<QString>("items");    // of the head office's R2
    QTest::addColumn<QString>("operatorId");
    QTest::addColumn<bool>("refused");
    // A run cut after the head office stored R2 left it unmarked here.
    QTest::newRow("the same record") << "洗头" << "1" << false;
    QTest::newRow("other items") << "earlier" << "1" << true;
    QTest::newRow("other operator") << "洗头" << "2" << true;
}

// A record number the head office holds with the same record is answered as
// stored and marked; held with another record, it is refused: the run stops
// there and names the row, in the message and the log.
void TstShangChuan::recordNumberHeldAtTheHeadOffice()
{
    QFETCH(QString, items);
    QFETCH(QString, operatorId);
    QFETCH(bool, refused);
    addRows(m_env->db(), {{"R1", "1"}, {"R2", "1"}, {"R3", "1"}});
    QVERIFY(m_pg.psql(QStringLiteral("INSERT INTO \"消费概表\" VALUES ('R2', '%1', 12.5, '2015-09-26 10:11:12', 'V1', "
                                     "'王五', '%2', '操作员1')")
                          .arg(items, operatorId)));
    ShangChuan w;
    w.show();
    w.Command1_Click();
    QCOMPARE(remote(QStringLiteral("SELECT string_agg(id || ':' || \"MingCheng\", ',' ORDER BY id) FROM \"消费概表\"")),
             refused ? QStringLiteral("R1:洗头,R2:") + items : QStringLiteral("R1:洗头,R2:洗头,R3:洗头"));
    if (!refused) {
        QVERIFY2(m_env->prompt.shown.isEmpty(), qPrintable(m_env->prompt.texts().join(QLatin1Char('|'))));
        QCOMPARE(marks(m_env->db()), (QStringList{"R1=1", "R2=1", "R3=1"}));
        QCOMPARE(w.label3()->text(), QStringLiteral("上传成功！成功！"));
        return;
    }
    QCOMPARE(m_env->prompt.texts(),
             QStringList{QStringLiteral("发生错误：流水编号为 R2 的记录未能上传（总部已有这个流水编号的另一条记录），"
                                        "这条及其后的记录仍为未上传。")});
    QCOMPARE(m_env->prompt.shown[0].icon, Prompt::Exclamation);
    QCOMPARE(m_env->prompt.shown[0].title, programTitle());
    QVERIFY2(logText(*m_env).contains(QStringLiteral("Log:ShangChuan, execProc [流水编号 R2 未能上传：总部答复1，"
                                                     "总部已有这个流水编号的另一条记录]")),
             qPrintable(logText(*m_env)));
    QCOMPARE(marks(m_env->db()), (QStringList{"R1=1", "R2=0", "R3=0"}));
    QVERIFY(w.label3()->isHidden());
    verifyStartState(w);
}

void TstShangChuan::allAcceptedCarryExactTexts()
{
    const QString items = QStringLiteral("洗头，O'Brien's \"特价\" 50%_");
    addRows(m_env->db(), {{"C1", "1", 0, items}, {"C2", "1", 0, QStringLiteral("按摩")}, {"C3", "2"}});
    m_env->db().exec(QStringLiteral("update 消费概表 set XingMing = ?, Kid = ?, JinE = 1234.5678 where id = 'C1'"),
                     {QStringLiteral("张'三"), QStringLiteral("K'9")});
    ShangChuan w;
    w.show();
    QList<int> progress;
    connect(&w, &ShangChuan::rowSent, this, [&](int) { progress << w.pb1()->value(); });
    w.Command1_Click();
    QVERIFY2(m_env->prompt.shown.isEmpty(), qPrintable(m_env->prompt.texts().join(QLatin1Char('|'))));
    QCOMPARE(remote(QStringLiteral("SELECT id || '|' || \"MingCheng\" || '|' || \"JinE\" || '|' || \"ShiJian\" || '|' || "
                                   "\"Kid\" || '|' || \"XingMing\" || '|' || \"YongHuID\" || '|' || \"YongHuMing\" "
                                   "FROM \"消费概表\" WHERE id = 'C1'")),
             QStringLiteral("C1|") + items + QStringLiteral("|1234.5678|2015-09-26 10:11:12|K'9|张'三|1|操作员1"));
    QCOMPARE(remote(QStringLiteral("SELECT string_agg(id, ',' ORDER BY id) FROM \"消费概表\"")), QStringLiteral("C1,C2"));
    QCOMPARE(marks(m_env->db()), (QStringList{"C1=1", "C2=1", "C3=0"}));
    QCOMPARE(w.grid1()->rowCount(), 0);
    QCOMPARE(w.label2()->text(), QStringLiteral("0条记录"));
    QVERIFY(w.label3()->isVisible());
    QCOMPARE(w.label3()->text(), QStringLiteral("上传成功！成功！"));
    QVERIFY(w.pb1()->isHidden());
    QCOMPARE(progress, (QList<int>{0, 1})); // ends at n - 1
    QCOMPARE(w.pb1()->maximum(), 2);
    verifyStartState(w);
}

void TstShangChuan::unreachableServer_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("wrong port") << false;
    QTest::newRow("server stopped") << true;
}

void TstShangChuan::unreachableServer()
{
    QFETCH(bool, stopped);
    addRows(m_env->db(), {{"U1", "1"}, {"U2", "1"}});
    if (stopped)
        QVERIFY(m_pg.stop());
    else
        m_pg.writeVipIni(m_env->folder(), m_pg.port() == 1 ? 2 : 1);
    ShangChuan w;
    w.show();
    w.Command1_Click();
    QString error;
    if (stopped)
        QVERIFY2(m_pg.start(&error), qPrintable(error));
    QCOMPARE(m_env->prompt.texts(), QStringList{QStringLiteral("远程数据库连接错误")});
    QCOMPARE(m_env->prompt.shown[0].icon, Prompt::Exclamation);
    QCOMPARE(marks(m_env->db()), (QStringList{"U1=0", "U2=0"}));
    QCOMPARE(remote(QStringLiteral("SELECT count(*) FROM \"消费概表\"")), QStringLiteral("0"));
    verifyStartState(w);
}

void TstShangChuan::serverLostBetweenRows()
{
    addRows(m_env->db(), {{"L1", "1"}, {"L2", "1"}});
    ShangChuan w;
    w.show();
    connect(&w, &ShangChuan::rowSent, this, [&](int i) {
        if (i == 0)
            m_pg.stop();
    });
    w.Command1_Click();
    QString error;
    QVERIFY2(m_pg.start(&error), qPrintable(error));
    QCOMPARE(m_env->prompt.texts(),
             (QStringList{QStringLiteral("总部服务器不通，网络不通。无法连接！过几分钟再试试看吧"),
                          QStringLiteral("发生错误：流水编号为 L2 的记录未能上传（连不上总部服务器），"
                                         "这条及其后的记录仍为未上传。")}));
    QCOMPARE(m_env->prompt.shown[0].title, QStringLiteral("错误提示"));
    QVERIFY2(logText(*m_env).contains(QStringLiteral("[流水编号 L2 未能上传：连不上总部服务器]")),
             qPrintable(logText(*m_env)));
    QCOMPARE(marks(m_env->db()), (QStringList{"L1=1", "L2=0"}));
    verifyStartState(w);
}

// The run's connection breaks under it but the server is back: the row is
// sent on a new connection and the run ends as if nothing happened.
void TstShangChuan::serverRestartedBetweenRows()
{
    addRows(m_env->db(), {{"B1", "1"}, {"B2", "1"}, {"B3", "1"}});
    ShangChuan w;
    w.show();
    QString error;
    bool restarted = false;
    connect(&w, &ShangChuan::rowSent, this, [&](int i) {
        // The cluster runs without synchronous commits: the checkpoint
        // keeps B1 through the immediate stop.
        if (i == 0)
            restarted = m_pg.psql(QStringLiteral("CHECKPOINT"), &error) && m_pg.restart(&error);
    });
    w.Command1_Click();
    QVERIFY2(restarted, qPrintable(error));
    QVERIFY2(m_env->prompt.shown.isEmpty(), qPrintable(m_env->prompt.texts().join(QLatin1Char('|'))));
    QCOMPARE(remote(QStringLiteral("SELECT string_agg(id, ',' ORDER BY id) FROM \"消费概表\"")), QStringLiteral("B1,B2,B3"));
    QCOMPARE(marks(m_env->db()), (QStringList{"B1=1", "B2=1", "B3=1"}));
    verifyStartState(w);
}

// A connection per row cost six times the call; every row of a run goes
// over the one the run opened.
void TstShangChuan::oneConnectionServesTheRun()
{
    QVERIFY(m_pg.psql(QStringLiteral("CREATE TABLE IF NOT EXISTS callers (pid int); TRUNCATE callers;")));
    QVERIFY(replaceProcedure(QStringLiteral("INSERT INTO callers VALUES (pg_backend_pid()); \"return\" := 0;")));
    addRows(m_env->db(), {{"P1", "1"}, {"P2", "1"}, {"P3", "1"}});
    ShangChuan w;
    w.show();
    w.Command1_Click();
    QVERIFY(m_env->prompt.shown.isEmpty());
    QCOMPARE(remote(QStringLiteral("SELECT count(*) || '/' || count(DISTINCT pid) FROM callers")), QStringLiteral("3/1"));
    QCOMPARE(marks(m_env->db()), (QStringList{"P1=1", "P2=1", "P3=1"}));
}

void TstShangChuan::raisingProcedureLeavesTheRowUnmarked()
{
    QVERIFY(replaceProcedure(QStringLiteral("RAISE EXCEPTION 'no room for %', id;")));
    addRows(m_env->db(), {{"E1", "1"}});
    ShangChuan w;
    w.show();
    w.Command1_Click();
    QCOMPARE(m_env->prompt.texts(),
             QStringList{QStringLiteral("发生错误：流水编号为 E1 的记录未能上传（总部服务器出错，原因已记入日志），"
                                        "这条及其后的记录仍为未上传。")});
    // The server's own words are in the log.
    QVERIFY2(logText(*m_env).contains(QStringLiteral("[流水编号 E1 未能上传：")) &&
                 logText(*m_env).contains(QStringLiteral("no room for E1")),
             qPrintable(logText(*m_env)));
    QCOMPARE(marks(m_env->db()), QStringList{"E1=0"});
    verifyStartState(w);
}

void TstShangChuan::nothingToSend()
{
    addRows(m_env->db(), {{"N1", "2"}, {"N2", "1", 1}});
    ShangChuan w;
    w.show();
    w.Command1_Click();
    QCOMPARE(m_env->prompt.texts(), QStringList{QStringLiteral("没有需要上传的数据")});
    QCOMPARE(m_env->prompt.shown[0].icon, Prompt::Exclamation);
    QCOMPARE(remote(QStringLiteral("SELECT count(*) FROM \"消费概表\"")), QStringLiteral("0"));
    verifyStartState(w);
}

// The rows to send are read whole or not at all: a list whose reading stops
// part-way is neither counted nor sent, and the operator is told.
void TstShangChuan::listReadPartWaySendsNothing()
{
    QList<Row> rows;
    for (int i = 1; i <= 300; ++i)
        rows.append({QStringLiteral("P%1").arg(i), QStringLiteral("1")});
    addRows(m_env->db(), rows);
    // The last row's amount cannot be read (an integer overflow while the
    // rows are stepped through, after the first block has been shown).
    m_env->db().exec(QStringLiteral("alter table 消费概表 rename to 消费概表_行"));
    m_env->db().exec(QStringLiteral(
        "create view 消费概表 as select id, MingCheng, "
        "case when rowid = 300 then abs(rowid - 9223372036854775807 - 301) else JinE end as JinE, "
        "ShiJian, Kid, XingMing, YongHuMing, YongHuID, ZhuangTai from 消费概表_行"));
    ShangChuan w;
    w.show();
    QCOMPARE(w.grid1()->rowCount(), 0);
    QCOMPARE(w.label2()->text(), QString());
    w.Command1_Click();
    QCOMPARE(m_env->prompt.shown.size(), 1);
    QVERIFY2(m_env->prompt.shown[0].text.contains(QStringLiteral("读取需要上传的数据失败")),
             qPrintable(m_env->prompt.shown[0].text));
    QCOMPARE(remote(QStringLiteral("SELECT count(*) FROM \"消费概表\"")), QStringLiteral("0"));
    QCOMPARE(m_env->db().scalar(QStringLiteral("select count(*) from 消费概表_行 where ZhuangTai <> 0")).toInt(), 0);
}

// The head office took the row but it could not be marked here: the run
// stops at once, says which row, and the window is usable again.
void TstShangChuan::failedLocalMarkStopsTheRun()
{
    addRows(m_env->db(), {{"F1", "1"}, {"F2", "1"}});
    m_env->db().exec(QStringLiteral("create trigger nomark before update on 消费概表 "
                                    "begin select raise(abort, 'database is locked'); end"));
    ShangChuan w;
    w.show();
    w.Command1_Click();
    QCOMPARE(m_env->prompt.shown.size(), 1);
    const QString text = m_env->prompt.shown[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("出错:ShangChuan.frm")) && text.contains(QStringLiteral("F1")) &&
                 text.contains(QStringLiteral("database is locked")),
             qPrintable(text));
    QCOMPARE(remote(QStringLiteral("SELECT string_agg(id, ',') FROM \"消费概表\"")), QStringLiteral("F1"));
    QCOMPARE(marks(m_env->db()), (QStringList{"F1=0", "F2=0"}));
    QVERIFY(w.label3()->isHidden());
    QVERIFY(w.pb1()->isHidden());
    verifyStartState(w);
}

// The head office stored K3 (its commit is written) and the shop has no
// answer yet: K3's commit waits for a standby that never comes. Then the
// shop's run is killed, or the server stops at once. The next run finishes
// with every row marked and each once at the head office.
void TstShangChuan::cutAfterTheHeadOfficeStoredARow_data()
{
    QTest::addColumn<bool>("serverStops");
    QTest::newRow("upload killed") << false;
    QTest::newRow("server stopped at once") << true;
}

void TstShangChuan::cutAfterTheHeadOfficeStoredARow()
{
    QFETCH(bool, serverStops);
    addRows(m_env->db(), {{"K1", "1"}, {"K2", "1"}, {"K3", "1"}, {"K4", "1"}, {"K5", "1"}});
    QVERIFY(m_pg.psql(QStringLiteral(
        "CREATE OR REPLACE FUNCTION commit_waits() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "PERFORM set_config('synchronous_commit', 'on', true); RETURN NEW; END $$; "
        "CREATE TRIGGER commit_waits AFTER INSERT ON \"消费概表\" FOR EACH ROW WHEN (NEW.id = 'K3') "
        "EXECUTE FUNCTION commit_waits();")));
    // A test that failed half-way leaves the next one a server that runs
    // and commits without waiting; were that to fail, the next test says so.
    const auto restore = qScopeGuard([this] {
        if (!m_pg.isRunning())
            (void)m_pg.start(nullptr);
        (void)holdSynchronousCommits(false);
    });
    QVERIFY(holdSynchronousCommits(true));

    const auto shop = startUploadOnce();
    QVERIFY(shop->waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return waitingCommits() == QLatin1String("1"); }, int(test::kTimeoutEndsWithinMs)));
    if (serverStops) {
        QVERIFY(m_pg.stop()); // immediate
        QVERIFY(shop->waitForFinished(int(test::kTimeoutEndsWithinMs)));
        QCOMPARE(QString::fromLocal8Bit(shop->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("总部服务器不通，网络不通。无法连接！过几分钟再试试看吧"),
                              QStringLiteral("发生错误：流水编号为 K3 的记录未能上传（连不上总部服务器），"
                                             "这条及其后的记录仍为未上传。")}));
        QString error;
        QVERIFY2(m_pg.start(&error), qPrintable(error));
    } else {
        shop->kill();
        QVERIFY(shop->waitForFinished(int(test::kTimeoutEndsWithinMs)));
    }
    QVERIFY(holdSynchronousCommits(false)); // a commit still waiting completes
    QTRY_COMPARE_WITH_TIMEOUT(remote(QStringLiteral("SELECT string_agg(id, ',' ORDER BY id) FROM \"消费概表\"")),
                              QStringLiteral("K1,K2,K3"), int(test::kTimeoutEndsWithinMs));
    QCOMPARE(marks(m_env->db()), (QStringList{"K1=1", "K2=1", "K3=0", "K4=0", "K5=0"}));

    ShangChuan w;
    w.show();
    w.Command1_Click();
    QVERIFY2(m_env->prompt.shown.isEmpty(), qPrintable(m_env->prompt.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.label3()->text(), QStringLiteral("上传成功！成功！"));
    QCOMPARE(marks(m_env->db()), (QStringList{"K1=1", "K2=1", "K3=1", "K4=1", "K5=1"}));
    QCOMPARE(remote(QStringLiteral("SELECT count(*) || ':' || string_agg(id, ',' ORDER BY id) FROM \"消费概表\"")),
             QStringLiteral("5:K1,K2,K3,K4,K5"));
}

// Two calls for one new record number at once (two windows, or a call sent
// again while the first is still running): one stores it, the other finds
// it stored, and the head office holds it once.
void TstShangChuan::twoCallsForOneRecordStoreItOnce()
{
    // The first call to reach the insert waits there for a lock the test
    // holds, until the second call is waiting too.
    QVERIFY(m_pg.psql(QStringLiteral(
        "CREATE OR REPLACE FUNCTION insert_waits() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "PERFORM pg_advisory_xact_lock_shared(4716); RETURN NEW; END $$; "
        "CREATE TRIGGER insert_waits BEFORE INSERT ON \"消费概表\" FOR EACH ROW EXECUTE FUNCTION insert_waits();")));
    RemoteDatabase holder;
    QString error;
    QVERIFY2(holder.open(RemoteSettings::fromIni(m_env->path(QStringLiteral("vip.ini"))), &error), qPrintable(error));
    holder.exec(QStringLiteral("SELECT pg_advisory_lock(4716)"));
    const QString call = QStringLiteral("CALL \"DT_消费概表insert\"('Q1', '洗头', 12.5, '2015-09-26 10:11:12', 'V1', "
                                        "'王五', '1', '操作员1')");
    const auto first = m_pg.startPsql(call);
    const auto second = m_pg.startPsql(call);
    const bool bothWait = QTest::qWaitFor(
        [&] {
            return remote(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'")) == "2";
        },
        int(test::kTimeoutEndsWithinMs));
    holder.exec(QStringLiteral("SELECT pg_advisory_unlock(4716)"));
    QVERIFY(bothWait);
    QVERIFY(first->waitForFinished(int(test::kTimeoutEndsWithinMs)));
    QVERIFY(second->waitForFinished(int(test::kTimeoutEndsWithinMs)));
    QStringList answers{QString::fromUtf8(first->readAll()).trimmed(), QString::fromUtf8(second->readAll()).trimmed()};
    answers.sort();
    QCOMPARE(answers, (QStringList{"0", "2"})); // stored now, found stored
    QCOMPARE(remote(QStringLiteral("SELECT count(*) FROM \"消费概表\" WHERE id = 'Q1'")), QStringLiteral("1"));
}

// 开始测试 after a completed upload: each pass makes the operator's rows
// unsent and sends them again, the head office answers them as stored, and
// every row ends uploaded, once at the head office. Other operators' rows
// keep their marks and never leave.
void TstShangChuan::repeatTestAfterACompletedUpload()
{
    addRows(m_env->db(), {{"T1", "1", 1}, {"T2", "1"}, {"T3", "2", 1}, {"T4", "2"}});
    ShangChuan w;
    w.show();
    w.Command1_Click();
    QCOMPARE(marks(m_env->db()), (QStringList{"T1=1", "T2=1", "T3=1", "T4=0"}));
    QCOMPARE(remote(QStringLiteral("SELECT string_agg(id, ',' ORDER BY id) FROM \"消费概表\"")), QStringLiteral("T2"));
    int sent = 0;
    connect(&w, &ShangChuan::rowSent, this, [&](int) {
        if (++sent == 4) // the second pass's last row
            w.Command3_Click();
    });
    w.Command2_Click();
    QVERIFY2(m_env->prompt.shown.isEmpty(), qPrintable(m_env->prompt.texts().join(QLatin1Char('|'))));
    QCOMPARE(sent, 4);
    QCOMPARE(remote(QStringLiteral("SELECT count(*) || ':' || string_agg(id, ',' ORDER BY id) FROM \"消费概表\"")),
             QStringLiteral("2:T1,T2"));
    QCOMPARE(marks(m_env->db()), (QStringList{"T1=1", "T2=1", "T3=1", "T4=0"}));
    QCOMPARE(w.label3()->text(), QStringLiteral("上传成功！成功！"));
    QVERIFY(!w.command(uploadcmd::Test)->isEnabled());
    verifyStartState(w);
}

void TstShangChuan::stopEndsTheRepeatTestAfterThePass()
{
    addRows(m_env->db(), {{"S1", "1"}, {"S2", "1"}});
    ShangChuan w;
    w.show();
    int sent = 0;
    connect(&w, &ShangChuan::rowSent, this, [&](int) {
        if (++sent == 1) {
            QVERIFY(w.command(uploadcmd::StopTest)->isEnabled());
            QTest::mouseClick(w.command(uploadcmd::StopTest), Qt::LeftButton); // 停止上传测试
        }
    });
    w.Command2_Click();
    QVERIFY(m_env->prompt.shown.isEmpty());
    QCOMPARE(sent, 2); // the pass in progress finishes, no further pass
    QCOMPARE(marks(m_env->db()), (QStringList{"S1=1", "S2=1"}));
    QVERIFY(w.label3()->isVisible());
    verifyStartState(w);
}

void TstShangChuan::repeatTestEndsOnAPassThatSendsNothing_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing to send") << false << QStringLiteral("没有需要上传的数据");
    QTest::newRow("server unreachable") << true << QStringLiteral("远程数据库连接错误");
}

// A pass that sends nothing ends the test with its one message: passes that
// each showed it again would keep the operator from 停止上传测试 for good.
void TstShangChuan::repeatTestEndsOnAPassThatSendsNothing()
{
    QFETCH(bool, rows);
    QFETCH(QString, message);
    addRows(m_env->db(), {{"Z1", "2"}});
    if (rows) {
        addRows(m_env->db(), {{"Z2", "1", 1}});
        m_pg.writeVipIni(m_env->folder(), m_pg.port() == 1 ? 2 : 1);
    }
    ShangChuan w;
    w.show();
    // Stops a test that would not end by itself, so that it fails instead of hanging.
    QTimer::singleShot(3000, &w, [&w] { w.Command3_Click(); });
    w.Command2_Click();
    QCOMPARE(m_env->prompt.texts(), QStringList{message});
    QCOMPARE(marks(m_env->db()), rows ? (QStringList{"Z1=0", "Z2=0"}) : QStringList{"Z1=0"});
    QVERIFY(!w.command(uploadcmd::Test)->isEnabled()); // offered once per window
    verifyStartState(w);
}

// The close box ends the test at the next row; the rows not sent wait.
void TstShangChuan::closingEndsTheRepeatTest()
{
    addRows(m_env->db(), {{"C1", "1"}, {"C2", "1"}});
    ShangChuan w;
    w.show();
    connect(&w, &ShangChuan::rowSent, this, [&](int) { w.close(); });
    w.Command2_Click();
    QVERIFY(!w.isVisible());
    QVERIFY(!w.testRunning());
    QVERIFY(m_env->prompt.shown.isEmpty());
    QCOMPARE(marks(m_env->db()), (QStringList{"C1=1", "C2=0"}));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kUploadChild))
        return uploadOnce();
    TstShangChuan t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_shangchuan.moc"
