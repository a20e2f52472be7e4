// Start-up of the real program as the user meets it: from starting the
// process (build/bin/OrleskNote, ORLESKNOTE_EXIT_AT_LOGIN_PAINT set) until the
// login window has painted for the first time, on the five-year database
// with 100,000 customers and 20,000 products. Beside it, in the same run, a
// bare Qt program (bare_startup: QApplication, QSqlQuery, plain widgets) that
// runs the very statements the program ran on its way to the login window,
// the two pre-loads included, each stepped for as many rows as the program
// stepped it (recorded once through SQLite's trace hook), builds two plain
// list windows, shows each minimised and hides it, then shows a plain login
// dialog, and ends at its first paint.
// Both are timed from process start to the line they print at their first
// paint; 7 runs each, taking turns: median and first run.
//
// Usage: bench_startup [runs]     (QT_QPA_PLATFORM: offscreen unless set)

#include "FiveYearData.h"
#include "platform/db/Database.h"
#include "services/AppInit.h"
#include "services/MainModule.h"
#include "shell/DengLu.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <sqlite3.h>

#include <cstdio>
#include <vector>

using namespace orl;

namespace {

bench::StatementRecorder recorder;

int installTrace(sqlite3* db, const char**, const void*)
{
    recorder.start(db);
    return SQLITE_OK;
}

struct LoginPaintWatch : QObject {
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && qobject_cast<DengLu*>(o))
            recorder.paused = true; // what runs after it is not timed
        return false;
    }
};

// Runs the start-up in this process with every connection traced, until the
// login window's first paint, and writes what ran before it to file (rows,
// tab, SQL in base64, one statement a line).
int record(int argc, char** argv, const QString& folder, const QString& file)
{
    qputenv("ORLESKNOTE_HOME", folder.toLocal8Bit());
    qputenv("ORLESKNOTE_EXIT_AT_LOGIN_PAINT", "1");
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(installTrace));
    Application app(argc, argv);
    initApplication(app);
    LoginPaintWatch watch;
    app.installEventFilter(&watch);
    endAtLoginPaintWhenAsked();
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(4); });
    if (!Main() || app.exec() != 0)
        return 3;
    releaseDatabaseLock();
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return 5;
    for (const bench::RecordedStatement& e : recorder.statements)
        out.write(QByteArray::number(e.rows) + '\t' + e.sql.toBase64() + '\n');
    std::fprintf(stderr, "start-up ran %zu statements\n", recorder.statements.size());
    return 0;
}

// Starts a program and returns the ms until it printed its line; -1 on failure.
double timeToLine(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double at = -1;
    while (p.waitForReadyRead(30000)) {
        if (p.canReadLine()) {
            at = bench::ms(t);
            break;
        }
    }
    p.waitForFinished(30000);
    if (p.exitCode() != 0 || at < 0) {
        std::fprintf(stderr, "%s failed (%d): %s\n", qPrintable(program), p.exitCode(),
                     p.readAllStandardError().constData());
        return -1;
    }
    return at;
}

} // namespace

int main(int argc, char** argv)
{
    bench::offscreenByDefault();
    if (argc == 4 && QByteArray(argv[1]) == "--record")
        return record(1, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/OrleskNote"));
    const QString bare = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bare_startup"));
    if (!QFile::exists(program) || !QFile::exists(bare)) {
        std::fprintf(stderr, "build OrleskNote and bare_startup first (%s, %s)\n", qPrintable(program),
                     qPrintable(bare));
        return 1;
    }
    QTemporaryDir dir;
    if (!bench::openFiveYearProgramDatabase(dir, bench::FiveYearShape::manyCustomers()))
        return 1;
    const bench::FiveYearCounts n = bench::countRows(conn());
    const QString mode = bench::journalMode(conn());
    conn().close();

    const QString statements = dir.filePath(QStringLiteral("startup.sql"));
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--record"), dir.path(), statements});
        p.waitForFinished(60000);
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "recording the start-up failed (%d)\n", p.exitCode());
            return 2;
        }
    }
    int statementCount = 0, rowCount = 0;
    {
        QFile f(statements);
        f.open(QIODevice::ReadOnly);
        while (!f.atEnd()) {
            rowCount += f.readLine().split('\t').value(0).toInt();
            ++statementCount;
        }
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORLESKNOTE_HOME"), dir.path());
    env.insert(QStringLiteral("ORLESKNOTE_EXIT_AT_LOGIN_PAINT"), QStringLiteral("1"));
    std::vector<double> figure, baseline;
    for (int i = 0; i < runs; ++i) {
        const double f = timeToLine(program, {}, env);
        const double b = timeToLine(bare, {dir.filePath(QStringLiteral("db.mdb")), statements}, env);
        if (f < 0 || b < 0)
            return 2;
        figure.push_back(f);
        baseline.push_back(b);
    }
    std::printf("database: %lld notes, %lld lines, %lld customers, %lld products; journal_mode=%s; "
                "QT_QPA_PLATFORM=%s\n",
                n.notes, n.lines, n.customers, n.products, qPrintable(mode), qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("start-up SQL (recorded from the program, replayed by the bare program): %d statements, %d rows "
                "stepped; median of %d runs each, first run below\n",
                statementCount, rowCount, runs);
    bench::printTableHead("process start to the login window's first paint");
    const double med = bench::median(figure), medBare = bench::median(baseline);
    bench::printRow("OrleskNote: steps 0, 1, 2 to DengLu first paint", med, medBare, 150);
    bench::printRow("  (first run)", figure.front(), baseline.front(), 150);
    std::printf("  ratio goal 1.50: %s\n", med <= 1.5 * medBare ? "met" : "MISSED");
    return 0;
}
