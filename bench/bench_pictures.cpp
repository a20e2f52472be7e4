// Prints how long the off-screen picture's resample and software blend take on
// a full-HD picture, each beside Qt doing the same work in the same run:
// QImage::scaled (smooth) for the resample, a QPainter SourceOver draw with a
// constant opacity for the blend (the source is opaque, so SourceOver is the
// same constant-alpha mix). Qt would spread its scaling over the thread
// pool; the pool is held to one thread so both sides do the work on one core.

#include "FiveYearData.h"

#include "admin/PcDibSection.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orl;

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr int kRuns = 7;

// The median of kRuns timings of work.
template <typename F>
double medianMs(F&& work)
{
    std::vector<double> t;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        t.push_back(bench::ms(timer));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// An opaque picture with smooth gradients and some noise.
void paintPicture(PcDibSection& p, quint32 seed)
{
    p.Create(kW, kH);
    QRandomGenerator rng(seed);
    uchar* bits = p.DIBSectionBitsPtr();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uchar* q = bits + (qint64(y) * kW + x) * 4;
            q[0] = uchar((x * 255 / kW + rng.bounded(16)) & 0xff);
            q[1] = uchar((y * 255 / kH + rng.bounded(16)) & 0xff);
            q[2] = uchar(((x + y) / 12 + rng.bounded(16)) & 0xff);
            q[3] = 255;
        }
}

} // namespace

int main(int argc, char** argv)
{
    bench::offscreenByDefault();
    QGuiApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    PcDibSection a, b;
    paintPicture(a, 1);
    paintPicture(b, 2);
    const QImage qa = a.hdc();
    const QImage qb = b.hdc();
    qint64 sink = 0;

    bench::printTableHead("Off-screen picture, 1920 x 1080, median of 7 runs, one thread");

    const QSize sizes[] = {{1280, 720}, {2560, 1440}};
    for (const QSize& s : sizes) {
        const double ours = medianMs([&] { sink += a.Resample(s.height(), s.width())->Width(); });
        const double bare = medianMs([&] {
            sink += qa.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).width();
        });
        char what[80];
        std::snprintf(what, sizeof what, "Resample to %dx%d (bare: QImage::scaled smooth)", s.width(),
                      s.height());
        bench::printRow(what, ours, bare, 100);
    }

    // Each run blends onto a fresh copy of the same destination.
    PcDibSection dst;
    const double ours = medianMs([&] {
        dst.Create(kW, kH);
        std::copy_n(b.DIBSectionBitsPtr(), qint64(kW) * kH * 4, dst.DIBSectionBitsPtr());
        PcDibSection::CodeAlphaBlend(dst, a, 0, 0, -1, -1, 128);
        sink += dst.DIBSectionBitsPtr()[0];
    });
    const double bare = medianMs([&] {
        QImage target = qb.copy();
        QPainter painter(&target);
        painter.setOpacity(128 / 255.0);
        painter.drawImage(0, 0, qa);
        painter.end();
        sink += target.constBits()[0];
    });
    bench::printRow("CodeAlphaBlend alpha 128 (bare: QPainter SourceOver)", ours, bare, 100);

    std::printf("  (checksum %lld)\n", static_cast<long long>(sink));
    return 0;
}
