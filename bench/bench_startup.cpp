// Start-up on the five-year database: from just before Main() (connection,
// loading window, the pre-loads on their timer ticks) to the first paint
// event of the login window, with the platform the environment names
// (offscreen unless set). Beside it, in the same run, the bare SQL of the
// same work: opening the file, the product window's list (its first block
// of rows with each row's values, the count and the two side lists) and the
// login window's operator list.
//
// Each run starts in a process of its own (the program starts once per
// process); the program re-runs itself and reports the median.

#include "FiveYearData.h"
#include "masterdata/ChanPinStore.h"
#include "masterdata/MasterCommon.h"
#include "platform/db/Database.h"
#include "services/AppInit.h"
#include "shell/DengLu.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <climits>
#include <cstdio>
#include <vector>

using namespace orl;

namespace {

// Catches the first paint event of the login window.
class FirstPaint : public QObject {
public:
    QElapsedTimer clock;
    double at = -1;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (at < 0 && e->type() == QEvent::Paint && qobject_cast<DengLu*>(o)) {
            at = bench::ms(clock);
            QCoreApplication::exit(0);
        }
        return false;
    }
};

// One start-up in this process; prints "figure bare journal" on stdout.
int runOnce(int argc, char** argv, const QString& folder)
{
    qputenv("ORLESKNOTE_HOME", folder.toLocal8Bit());
    QApplication app(argc, argv);
    initApplication(app);
    FirstPaint probe;
    app.installEventFilter(&probe);
    probe.clock.start();
    if (!Main())
        return 3;
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(4); });
    if (app.exec() != 0 || probe.at < 0)
        return 4;
    const QString mode = bench::journalMode(conn());
    conn().close();

    // Bare: the same statements on a connection of its own.
    QElapsedTimer t;
    t.start();
    Database db(QStringLiteral("bare"));
    QString error;
    if (!db.open(folder + QStringLiteral("/db.mdb"), &error))
        return 5;
    bench::productWindowBare(db, 256);
    bench::readRows(db, QStringLiteral("select * from 用户表 "), {}, INT_MAX);
    const double bare = bench::ms(t);
    std::printf("%.3f %.3f %s\n", probe.at, bare, qPrintable(mode));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bench::offscreenByDefault();
    if (argc == 3 && QByteArray(argv[1]) == "--once")
        return runOnce(1, argv, QString::fromLocal8Bit(argv[2]));

    QString platform = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    std::vector<double> figure, bare;
    QString mode;
    {
        QCoreApplication app(argc, argv);
        QTemporaryDir dir;
        if (!bench::openFiveYearProgramDatabase(dir))
            return 1;
        const bench::FiveYearCounts n = bench::countRows(conn());
        conn().close();
        for (int i = 0; i < 7; ++i) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once"), dir.path()});
            p.waitForFinished(30000);
            const QStringList out = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char(' '));
            if (p.exitCode() != 0 || out.size() < 3) {
                std::fprintf(stderr, "run %d failed (%d): %s\n", i, p.exitCode(), p.readAllStandardError().constData());
                return 2;
            }
            figure.push_back(out[0].toDouble());
            bare.push_back(out[1].toDouble());
            mode = out[2].trimmed();
        }
        std::printf("five-year database: %lld notes, %lld lines, %lld customers, %lld products; journal_mode=%s; "
                    "QT_QPA_PLATFORM=%s\n",
                    n.notes, n.lines, n.customers, n.products, qPrintable(mode), qPrintable(platform));
    }
    bench::printTableHead("start-up to the login window's first paint (median of 7 processes)");
    bench::printRow("Main() .. pre-loads .. DengLu first paint", bench::median(figure), bench::median(bare), 150);
    return 0;
}
