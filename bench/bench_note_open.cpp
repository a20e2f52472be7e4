// Opening a stored note into the entry window on the five-year database:
// load_data (header, state display, lines into the grid) and the repaint
// that shows it, into the open window and into a window created for it (as
// the note list does when the window is closed), beside the bare header and
// line queries of the same note run in the same run. The first window of a
// process (fonts, styles and statements met for the first time) is measured
// in fresh processes of its own, window and bare taking turns.

#include "FiveYearData.h"
#include "entry/NoteStore.h"
#include "entry/SongHuoDan2.h"
#include "platform/db/Database.h"
#include "services/MainModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWindow>

#include <cstdio>
#include <vector>

using namespace orl;

namespace {

// One first opening in a fresh process on the program folder dir: a new
// entry window with load_data of the note until its first paint, or the
// bare header and line queries of the same note; ms printed on stdout.
int firstOpen(int argc, char** argv, bool window, const QString& dir, const QString& no)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    if (!bench::openAsOperator1(dir))
        return 1;
    QElapsedTimer t;
    t.start();
    if (window) {
        SongHuoDan2 f;
        f.load_data(no);
        f.show();
        if (!bench::waitExposed(f))
            return 3;
    } else {
        Database& db = conn();
        const auto head = db.rows(QStringLiteral("select * from T_开单_主信息 where 送货单号 = ?"), {no});
        const auto lines = db.rows(QStringLiteral("select * from T_开单_明细 where 送货单号 = ? order by 序号 asc"), {no});
        if (head.isEmpty() || lines.isEmpty())
            return 4;
    }
    std::printf("%.3f\n", bench::ms(t));
    return 0;
}

double childRun(const QString& mode, const QString& dir, const QString& no)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {mode, dir, no});
    p.waitForFinished(60000);
    bool ok = false;
    const double ms = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (p.exitCode() != 0 || !ok) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(mode), p.readAllStandardError().constData());
        std::exit(2);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && (QByteArray(argv[1]) == "--first-window" || QByteArray(argv[1]) == "--first-bare"))
        return firstOpen(1, argv, QByteArray(argv[1]) == "--first-window", QString::fromLocal8Bit(argv[2]),
                         QString::fromLocal8Bit(argv[3]));
    bench::FiveYearProgram program(argc, argv, bench::FiveYearProgram::Login::Operator1);
    if (!program.isOpen())
        return 1;
    Database& db = program.db();
    const bench::FiveYearCounts& n = program.counts();

    // Notes spread over the five years.
    QStringList numbers;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 送货单号 FROM T_开单_主信息 WHERE 序号 % 4001 = 17")))
        numbers << r.value(0).toString();

    // The first window in a process, 5 fresh processes each, taking turns.
    bench::Sample first;
    for (int i = 0; i < 5 && !numbers.isEmpty(); ++i) {
        first.figure.push_back(childRun(QStringLiteral("--first-window"), program.dir().path(), numbers[i]));
        first.bare.push_back(childRun(QStringLiteral("--first-bare"), program.dir().path(), numbers[i]));
    }

    std::vector<double> bare, open, fresh;
    qint64 linesShown = 0, linesRead = 0;
    SongHuoDan2 w;
    w.show();
    bench::waitExposed(w);
    for (const QString& no : numbers) {
        // Bare: the same two statements the load runs, every row read.
        QElapsedTimer t;
        t.start();
        const auto head = db.rows(QStringLiteral("select * from T_开单_主信息 where 送货单号 = ?"), {no});
        const auto lines = db.rows(QStringLiteral("select * from T_开单_明细 where 送货单号 = ? order by 序号 asc"), {no});
        bare.push_back(bench::ms(t));
        linesRead += lines.size();

        w.init_grid(); // the list path starts from an empty grid
        t.restart();
        w.load_data(no);
        w.repaint();
        open.push_back(bench::ms(t));
        for (int r = 1; r < w.Rows(); ++r)
            linesShown += w.TextMatrix(r, col::ChanPinMingCheng).isEmpty() ? 0 : 1;
    }
    w.close();
    // A window created for the note: its own load (numbering, pick lists)
    // comes first. It is painted once, when it is first exposed; a repaint
    // after that would be a second paint.
    std::vector<double> built, loaded, shown;
    for (int i = 0; i < std::min<int>(50, numbers.size()); ++i) {
        QElapsedTimer t;
        t.start();
        SongHuoDan2 f;
        built.push_back(bench::ms(t));
        f.load_data(numbers[i]);
        loaded.push_back(bench::ms(t));
        f.show();
        bench::waitExposed(f);
        fresh.push_back(bench::ms(t));
        shown.push_back(fresh.back() - loaded.back());
        loaded.back() -= built.back();
    }

    std::printf("five-year database: %lld notes, %lld lines, %lld customers, %lld products; journal_mode=%s\n",
                n.notes, n.lines, n.customers, n.products, qPrintable(bench::journalMode(db)));
    std::printf("%lld notes opened, %lld lines read bare, %lld lines shown\n", qint64(numbers.size()), linesRead,
                linesShown);
    bench::printTableHead("opening a stored note (median)");
    bench::printRow("load_data + repaint, open entry window", bench::median(open), bench::median(bare), 10);
    bench::printRow("  (first note)", open.front(), bare.front(), 0);
    bench::printRow("new entry window + load_data + first paint", bench::median(fresh), bench::median(bare), 10);
    bench::printRow("  (first of them, after the notes above)", fresh.front(), bare.front(), 0);
    first.print("first entry window in a fresh process (5 processes)", 0);
    std::printf("  p99 open window: %.3f ms; new window, medians: built %.3f, load_data %.3f, shown and painted %.3f ms\n",
                bench::percentile(open, 99), bench::median(built), bench::median(loaded), bench::median(shown));
    return linesShown == linesRead ? 0 : 2;
}
