/*
 * Times the paints of a grid's viewport while a local event loop runs until the grid's fitting
 * ends. waitFitted resets the figures and sets m_waiting; paints delivered during that wait pass
 * through eventFilter, which updates the same figures. Gaps and paint lengths are wall-clock time,
 * but the time between paints is this thread's processor time.
 */
#include "FrameWatch.h"

#include "platform/grid/ListGrid.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace orl::bench {

namespace {
double msOf(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Processor time of this thread.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
} // namespace

FrameWatch::FrameWatch(ListGrid& grid, bool keepPainting) : m_grid(grid), m_keepPainting(keepPainting)
{
    m_grid.viewport()->installEventFilter(this);
}

FrameWatch::~FrameWatch()
{
    m_grid.viewport()->removeEventFilter(this);
}

double FrameWatch::waitFitted(const QElapsedTimer& since, int deadlineMs)
{
    m_starts.clear();
    m_longestGap = m_longestBetween = m_longestPaint = 0;
    m_late = 0;
    m_clock.start();
    m_lastStart = 0;
    m_startCpu = m_lastEndCpu = cpuMs();
    m_waiting = true;
    if (m_keepPainting)
        m_grid.viewport()->update();
    if (!m_grid.figuresFitted()) {
        QEventLoop loop;
        QObject::connect(&m_grid, &ListGrid::fittingDone, &loop, &QEventLoop::quit);
        // The deadline only ends the loop; the result then turns on figuresFitted(), so a timeout
        // with rows still waiting gives -1.
        QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double took = msOf(since);
    m_waiting = false;
    // The pass that ended the fitting came after the last frame.
    const double cpu = cpuMs();
    if (m_keepPainting)
        m_longestBetween = std::max(m_longestBetween, cpu - m_lastEndCpu);
    m_processor = cpu - m_startCpu;
    return m_grid.figuresFitted() ? took : -1;
}

// Each paint of the viewport is timed by sending it on from here.
bool FrameWatch::eventFilter(QObject* watched, QEvent* event)
{
    // sendEvent below runs this filter again for the same paint; m_inside lets that nested call
    // through to the viewport instead of recursing.
    if (event->type() != QEvent::Paint || m_inside || !m_waiting)
        return false;
    m_inside = true;
    const double start = msOf(m_clock), startCpu = cpuMs();
    QCoreApplication::sendEvent(watched, event);
    const double end = msOf(m_clock);
    m_inside = false;
    // Start to start, so the previous paint's own length counts: starts at 10 and 30 ms give 20, a
    // late frame.
    const double gap = start - m_lastStart;
    m_longestGap = std::max(m_longestGap, gap);
    m_longestBetween = std::max(m_longestBetween, startCpu - m_lastEndCpu);
    m_longestPaint = std::max(m_longestPaint, end - start);
    if (gap > 16)
        ++m_late;
    m_starts.push_back(start);
    m_lastStart = start;
    m_lastEndCpu = cpuMs();
    if (m_keepPainting)
        m_grid.viewport()->update();
    // The viewport has already painted through sendEvent; returning true stops a second delivery.
    return true;
}

} // namespace orl::bench
