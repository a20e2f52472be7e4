// Memory of the program as a user drives it, on the five-year database, in
// one process set up as the program sets itself up (initApplication, Main):
//   start-up          the loading window's steps, then the login window;
//   main window       operator 1 logged in through the login window;
//   note list         opened, Ctrl+End to its last row, its figures fitted,
//                     closed;
//   按产品及月份      the statistic for the last year, every group read into
//                     its list, painted and its figures fitted, closed; then
//                     for all five years.
// After each step: the resident set (VmRSS) and the peak so far (VmHWM), and
// after each close how much of what the window took the process kept.
// Beside each figure: what of the resident set is free memory that malloc
// holds in its heaps (mallinfo2: freed, not yet given back to the system),
// which tells memory the program still holds from memory it freed.
// There is no bare side: the figures are sizes, not times.
//
// Usage: bench_memory        (QT_QPA_PLATFORM: offscreen unless set)

#include "FiveYearData.h"
#include "FrameWatch.h"
#include "notes/SongHuoDanList.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "queries/QueryConditions.h"
#include "queries/Statistics.h"
#include "queries/TongJiList.h"
#include "services/AppInit.h"
#include "services/MainModule.h"
#include "shell/DengLu.h"
#include "shell/MainForm.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QElapsedTimer>

#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>

using namespace orl;

namespace {

// VmRSS and VmHWM of this process in MB.
struct Memory {
    double rss = 0, peak = 0;
};
Memory memoryNow()
{
    QFile f(QStringLiteral("/proc/self/status"));
    Memory m;
    if (!f.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const auto kb = [&line] { return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024; };
        if (line.startsWith("VmRSS:"))
            m.rss = kb();
        else if (line.startsWith("VmHWM:"))
            m.peak = kb();
    }
    return m;
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

Memory report(const char* step)
{
    settle();
    const Memory m = memoryNow();
    double heapFree = 0;
#ifdef __GLIBC__
    heapFree = double(mallinfo2().fordblks) / (1024 * 1024);
#endif
    std::printf("  %-52s RSS %7.1f MB   peak %7.1f MB   free in malloc's heaps %6.1f MB\n", step, m.rss, m.peak,
                heapFree);
    return m;
}

// What a window took while open and what of it stayed after it closed.
void reportKept(const char* what, const Memory& before, const Memory& open, const Memory& after)
{
    const double took = open.rss - before.rss, kept = after.rss - before.rss;
    std::printf("  %-52s took %7.1f MB   kept %7.1f MB (%.0f %%)\n", what, took, kept,
                took > 0 ? 100 * kept / took : 0.0);
}

template <typename P>
bool waitFor(P done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The figures of a large read are fitted in passes of the event loop;
// the memory counts once they ran.
void waitFitted(ListGrid& grid)
{
    QElapsedTimer t;
    t.start();
    if (bench::FrameWatch(grid, false).waitFitted(t) < 0)
        std::exit(10);
}

DengLu* loginWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<DengLu*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// One statistic window: built, its query run, every group read, painted;
// closed again. The groups it showed.
int statistic(Database& db, const BoundSql& where, const char* step, Memory* open)
{
    auto list = std::make_unique<TongJiList>(nullptr, &db);
    list->sql = statistics::query(7, where);
    list->setWindowTitle(statistics::caption(7));
    if (!list->jiazai())
        std::exit(5);
    if (!list->grid()->gridModel()->fetchAll())
        std::exit(9);
    list->show();
    if (!bench::waitExposed(*list))
        std::exit(3);
    list->grid()->viewport()->repaint();
    waitFitted(*list->grid());
    const int rows = list->grid()->rowCount();
    *open = report(step);
    list.reset();
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::offscreenByDefault();
    QTemporaryDir dir;
    {
        // The copy of the cached file is made before the program starts, so
        // its own memory is not part of the figures.
        const QString cached = bench::fiveYearDatabase();
        if (cached.isEmpty() || !QFile::copy(cached, dir.filePath(QStringLiteral("db.mdb"))))
            return 1;
    }
    qputenv("ORLESKNOTE_HOME", dir.path().toLocal8Bit());
    Application app(argc, argv);
    initApplication(app);
    std::printf("five-year database (a copy of %s); memory of this process after each step\n",
                qPrintable(bench::fiveYearDatabase()));
    const Memory empty = report("application object, nothing opened");

    if (!Main())
        return 2;
    if (!waitFor([] { return loginWindow() != nullptr; }))
        return 3;
    const bench::FiveYearCounts n = bench::countRows(conn());
    report("start-up: loading window's steps, login window shown");
    DengLu* login = loginWindow();
    login->combo()->setCurrentIndex(0);
    login->fill_init_mima();
    login->SSCommand1_Click(0);
    if (!waitFor([] { return MainForm::instance() && MainForm::instance()->isVisible(); }))
        return 4;
    const Memory main = report("logged in: main window");

    Memory open;
    {
        auto w = std::make_unique<SongHuoDanList>(nullptr, &conn());
        w->resize(1000, 620);
        w->show();
        if (!bench::waitExposed(*w))
            return 3;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(w->grid(), &press);
        w->grid()->viewport()->repaint();
        waitFitted(*w->grid());
        open = report(qPrintable(QStringLiteral("note list at its end (%1 rows)").arg(w->grid()->rowCount())));
    }
    const Memory afterList = report("note list closed");
    reportKept("  note list", main, open, afterList);

    const QString lastYear = bench::lastYear(conn());
    QueryConditions year;
    year.songHuoRiQiFrom = lastYear + QStringLiteral("-01-01");
    year.songHuoRiQiTo = lastYear + QStringLiteral("-12-31");
    const int yearGroups = statistic(conn(), where_stats(year), "按产品及月份, last year: open", &open);
    const Memory afterYear = report("按产品及月份, last year: closed");
    reportKept(qPrintable(QStringLiteral("  按产品及月份 %1 (%2 groups)").arg(lastYear).arg(yearGroups)), afterList,
               open, afterYear);

    const int allGroups = statistic(conn(), where_stats(QueryConditions{}), "按产品及月份, five years: open", &open);
    const Memory afterAll = report("按产品及月份, five years: closed");
    reportKept(qPrintable(QStringLiteral("  按产品及月份 five years (%1 groups)").arg(allGroups)), afterYear, open,
               afterAll);

    std::printf("database: %lld notes, %lld lines, %lld customers, %lld products\n", n.notes, n.lines, n.customers,
                n.products);
    std::printf("at the end: RSS %.1f MB, %.1f MB above the main window (%.1f MB above the empty process)\n",
                afterAll.rss, afterAll.rss - main.rss, afterAll.rss - empty.rss);
    if (MainForm::instance())
        delete MainForm::instance();
    conn().close();
    releaseDatabaseLock();
    return 0;
}
