// The upload of 500 consumption records to a head office reached through
// ODBC (a throw-away PostgreSQL cluster on 127.0.0.1 through psqlODBC): the
// upload window's run (list load, connect, per row the procedure call and
// the local mark, list reload) beside a bare loop of the same statements on
// a plain QODBC connection and the SQLite handle. A second bare loop that
// opens a new connection before every call shows what a per-row reconnect
// would cost.
#include "FiveYearData.h"
#include "BenchSupport.h"
#include "PgCluster.h"

#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/odbc/RemoteDatabase.h"
#include "ScriptedPrompt.h"
#include "services/MainModule.h"
#include "vip/ShangChuan.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace orl;

namespace {

constexpr int kRows = 500;
constexpr int kOthers = 100; // another operator's rows, never sent
constexpr int kRuns = 3;

const QString kOperator = QStringLiteral("1");

struct Pending {
    QString id, items, time, memberId, memberName, operatorName, operatorId;
    double amount = 0;
};

QString text(sqlite3_stmt* st, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                             sqlite3_column_bytes(st, column));
}

// The pending list as the window's query reads it: the operator's unsent
// rows, every column of every row.
QList<Pending> readPending(sqlite3* h)
{
    static const char* sql = "select id, MingCheng, JinE, ShiJian, Kid, XingMing, YongHuMing, YongHuID, ZhuangTai "
                             "from 消费概表 where YongHuID = ? and ZhuangTai = 0";
    sqlite3_stmt* st = nullptr;
    QList<Pending> out;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        return out;
    const QByteArray op = kOperator.toUtf8();
    sqlite3_bind_text(st, 1, op.constData(), int(op.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.append({text(st, 0), text(st, 1), text(st, 3), text(st, 4), text(st, 5), text(st, 6), text(st, 7),
                    sqlite3_column_double(st, 2)});
    sqlite3_finalize(st);
    return out;
}

QString connectionString(int port)
{
    return QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=%3;PWD=%4;")
        .arg(port)
        .arg(test::PgCluster::database(), test::PgCluster::user(), test::PgCluster::password());
}

bool openBare(QSqlDatabase& db, int port)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bare"));
    db.setDatabaseName(connectionString(port));
    if (!db.open()) {
        std::fprintf(stderr, "bare connect: %s\n", qPrintable(db.lastError().text()));
        return false;
    }
    return true;
}

void closeBare(QSqlDatabase& db)
{
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

// The same run by the barest means: read the list, connect, per row one
// CALL with bound values and its output read, one prepared update of the
// mark, then read the list again. False when any step fails.
bool bareRun(sqlite3* h, int port, bool reconnectPerRow, double* elapsed)
{
    QElapsedTimer t;
    t.start();
    const QList<Pending> rows = readPending(h);
    QSqlDatabase db;
    if (!openBare(db, port))
        return false;
    sqlite3_stmt* mark = nullptr;
    sqlite3_prepare_v2(h, "update 消费概表 set ZhuangTai = 1 where id = ?", -1, &mark, nullptr);
    bool ok = true;
    for (const Pending& r : rows) {
        if (reconnectPerRow) {
            closeBare(db);
            if (!openBare(db, port)) {
                ok = false;
                break;
            }
        }
        int answer = 1;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("CALL \"DT_消费概表insert\"(\"id\" => ?, \"MingCheng\" => ?, \"JinE\" => ?, "
                                     "\"ShiJian\" => ?, \"Kid\" => ?, \"XingMing\" => ?, \"YongHuID\" => ?, "
                                     "\"YongHuMing\" => ?, \"return\" => ?)"));
            for (const QVariant& v : {QVariant(r.id), QVariant(r.items), QVariant(r.amount), QVariant(r.time),
                                      QVariant(r.memberId), QVariant(r.memberName), QVariant(r.operatorId),
                                      QVariant(r.operatorName), QVariant(0)})
                q.addBindValue(v);
            if (q.exec() && q.next())
                answer = q.value(0).toInt();
        }
        const QByteArray id = r.id.toUtf8();
        sqlite3_bind_text(mark, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        if (answer == 1 || sqlite3_step(mark) != SQLITE_DONE || sqlite3_changes(h) != 1) {
            ok = false;
            break;
        }
        sqlite3_reset(mark);
    }
    sqlite3_finalize(mark);
    closeBare(db);
    ok = ok && readPending(h).isEmpty();
    *elapsed = bench::ms(t);
    return ok;
}

// Every row unsent here, none at the head office.
bool reset(Database& db, const test::PgCluster& pg)
{
    db.exec(QStringLiteral("update 消费概表 set ZhuangTai = 0"));
    return pg.psql(QStringLiteral("TRUNCATE \"消费概表\""));
}

// The run checked as the user would see it: no message, every row at the
// head office, the operator's rows marked, the others' not.
bool landed(Database& db, const test::PgCluster& pg, const ScriptedPrompt& prompt)
{
    if (!prompt.shown.isEmpty()) {
        std::fprintf(stderr, "message: %s\n", qPrintable(prompt.texts().join(QLatin1Char('|'))));
        return false;
    }
    return pg.psqlValue(QStringLiteral("SELECT count(*) FROM \"消费概表\"")) == QString::number(kRows) &&
           db.scalar(QStringLiteral("select count(*) from 消费概表 where ZhuangTai = 1 and YongHuID = ?"), {kOperator})
                   .toInt() == kRows &&
           db.scalar(QStringLiteral("select count(*) from 消费概表 where ZhuangTai = 1")).toInt() == kRows;
}

} // namespace

int main(int argc, char** argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    test::PgCluster pg;
    QString error;
    if (!pg.start(&error) || !pg.createConsumptionProcedure(&error)) {
        std::fprintf(stderr, "cluster: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    if (!bench::openFreshProgramDatabase(dir))
        return 1;
    pg.writeVipIni(dir.path());
    mainState().strYongHuID = kOperator;
    mainState().strYongHuMing = QStringLiteral("系统管理员");

    Database& db = conn();
    {
        Transaction tx(db);
        for (int i = 0; i < kRows + kOthers; ++i) {
            const bool mine = i < kRows;
            db.exec(QStringLiteral("insert into 消费概表 (id, MingCheng, JinE, ShiJian, Kid, XingMing, YongHuMing, "
                                   "YongHuID, ZhuangTai) values (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                    {(mine ? kOperator : QStringLiteral("2")) + QStringLiteral("20240105") + QString::number(i),
                     QStringLiteral("洗头，O'Brien 特价 %1").arg(i), 12.5 + i, QStringLiteral("2024-01-05 10:11:12"),
                     QStringLiteral("V%1").arg(i % 50), QStringLiteral("王'五%1").arg(i % 50),
                     mine ? QStringLiteral("系统管理员") : QStringLiteral("操作员2"),
                     mine ? kOperator : QStringLiteral("2")});
        }
        tx.commit();
    }
    sqlite3* h = db.nativeHandle();

    ScriptedPrompt prompt;
    std::vector<double> window, bare, bareReconnect;
    for (int run = 0; run < kRuns; ++run) {
        double ms = 0;
        if (!reset(db, pg) || !bareRun(h, pg.port(), false, &ms) || !landed(db, pg, prompt))
            return 2;
        bare.push_back(ms);
        if (!reset(db, pg) || !bareRun(h, pg.port(), true, &ms) || !landed(db, pg, prompt))
            return 3;
        bareReconnect.push_back(ms);

        if (!reset(db, pg))
            return 4;
        ShangChuan w;
        w.show();
        bench::waitExposed(w);
        if (w.grid1()->rowCount() != kRows)
            return 5;
        QElapsedTimer t;
        t.start();
        w.Command1_Click();
        window.push_back(bench::ms(t));
        if (!landed(db, pg, prompt) || w.grid1()->rowCount() != 0)
            return 6;
        conn_sql().close();
    }

    char title[128];
    std::snprintf(title, sizeof title, "Upload of %d consumption records to PostgreSQL on 127.0.0.1 via psqlODBC "
                  "(median of %d)", kRows, kRuns);
    bench::printTableHead(title);
    const double w = bench::median(window), b = bench::median(bare), r = bench::median(bareReconnect);
    bench::printRow("upload window run, 500 rows", w, b, 2500.0);
    bench::printRow("  per row", w / kRows, b / kRows, 5.0);
    bench::printRow("bare loop, new connection per row (500 rows)", r, b, 0);
    return 0;
}
