#pragma once
// What a user sees of a list grid while its figures are fitted after a
// large read: how long until the fitting is done, and, with frames asked for
// continuously (a user scrolling meanwhile), how far apart the frames come.
#include <QElapsedTimer>
#include <QObject>
#include <vector>

namespace orl {
class ListGrid;
}

namespace orl::bench {

class FrameWatch : public QObject {
public:
    // keepPainting: the viewport asks for its next frame as each one ends,
    // as a screen being scrolled does.
    FrameWatch(ListGrid& grid, bool keepPainting);
    ~FrameWatch() override;

    // Runs the event loop until no row waits to be measured, at most
    // deadlineMs; the milliseconds it took, from the time given (the start
    // of the user's action), or -1 past the deadline.
    double waitFitted(const QElapsedTimer& since, int deadlineMs = 60000);

    // Of the frames painted while waiting: how many, the longest time from
    // one frame's start to the next (the first counted from the wait's
    // start), the longest processor time this thread spent between two
    // paints of the viewport (a pass of the fitting, with the rest of the
    // window's paint and its flush; waits for a busy processor left out),
    // how many came later than 16 ms after the one before, and the longest
    // paint. The processor time of the whole wait.
    int frames() const { return int(m_starts.size()); }
    double longestGap() const { return m_longestGap; }
    double longestBetween() const { return m_longestBetween; }
    double processorMs() const { return m_processor; }
    int lateFrames() const { return m_late; }
    double longestPaint() const { return m_longestPaint; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ListGrid& m_grid;
    bool m_keepPainting;
    bool m_waiting = false;
    bool m_inside = false;
    QElapsedTimer m_clock;
    double m_lastStart = 0, m_lastEndCpu = 0, m_startCpu = 0, m_processor = 0;
    std::vector<double> m_starts;
    double m_longestGap = 0, m_longestBetween = 0, m_longestPaint = 0;
    int m_late = 0;
};

} // namespace orl::bench
