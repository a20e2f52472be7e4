// The pixel algorithms of the off-screen picture, on small hand-made pictures.
#include "PictureFixture.h"

#include <QRandomGenerator>

#include <deque>

using namespace orl;
using orl::test::errorOf;
using orl::test::fill;
using orl::test::pixelAt;
using orl::test::Px;
using orl::test::setPixel;

namespace {

// Source pixel (x, y) and destination pixel (x, y) are told apart by their
// colours; the fourth bytes differ from both.
Px srcPx(int x, int y) { return {10 + x, 20 + y, 30 + x + y, 33}; }
Px dstPx(int x, int y) { return {200 + x, 210 + y, 220 + x + y, 77}; }

void paint(PcDibSection& p, int w, int h, Px (*of)(int, int))
{
    QVERIFY(p.Create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel(p, x, y, of(x, y));
}

const Px kBlack{0, 0, 0, 255};
const Px kWhite{255, 255, 255, 255};
const Px kGreen{0, 255, 0, 255};
const Px kBlue{255, 0, 0, 255};
const Px kCyan{255, 255, 0, 255};

Px grey(int v) { return {v, v, v, 255}; }

// Gives the values in turn.
UniformSource sequence(std::deque<float> values)
{
    auto left = std::make_shared<std::deque<float>>(std::move(values));
    return [left] {
        const float v = left->front();
        left->pop_front();
        return v;
    };
}

} // namespace

class TstPixelAlgorithms : public QObject {
    Q_OBJECT
private slots:
    void blend_data();
    void blend();
    void blendMixesByTheConstantAlpha();
    void clearZeroesEveryByte();
    void randomBitsArePremultiplied();
    void randomBitsDrawInTheirOrder();
    void resampleToTheSameSizeCopies();
    void resampleInterpolates_data();
    void resampleInterpolates();
    void resampleOfAOnePixelWideSourceRaises9();
    void greyRoundTrips_data();
    void greyRoundTrips();
    void hlsFactors();
    void lightenBelowMinus100OverflowsAtTheFirstLitPixel();
    void modifyHlsKeepsWhatItWroteBeforeAnOverflow();
};

void TstPixelAlgorithms::blend_data()
{
    QTest::addColumn<QSize>("dstSize");
    QTest::addColumn<QSize>("srcSize");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("error");
    // Per destination memory row (bottom first), per pixel: "x.y" when the
    // colours of source pixel (x, y) landed there, "-" when unchanged.
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("255 copies") << QSize(2, 2) << QSize(2, 2) << 0 << 0 << 255 << 0
                                << QStringList{"0.0 1.0", "0.1 1.1"};
    QTest::newRow("0 changes nothing") << QSize(2, 2) << QSize(2, 2) << 0 << 0 << 0 << 0
                                       << QStringList{"- -", "- -"};
    QTest::newRow("the smaller picture sets the extent")
        << QSize(3, 1) << QSize(2, 2) << 0 << 0 << 255 << 0 << QStringList{"0.0 1.0 -"};
    QTest::newRow("one to the right of a wider picture")
        << QSize(3, 2) << QSize(2, 2) << 1 << 0 << 255 << 0 << QStringList{"- 0.0 1.0", "- 0.1 1.1"};
    QTest::newRow("one to the right, equal widths: earlier columns stay written")
        << QSize(2, 2) << QSize(2, 2) << 1 << 0 << 255 << 9 << QStringList{"- 0.0", "- 0.1"};
    QTest::newRow("a shorter source lands one row higher")
        << QSize(2, 3) << QSize(2, 2) << 0 << 1 << 255 << 0
        << QStringList{"- -", "0.0 1.0", "0.1 1.1"};
    QTest::newRow("one row up, equal heights: stops at the first column's top")
        << QSize(2, 2) << QSize(2, 2) << 0 << 1 << 255 << 9 << QStringList{"- -", "0.0 -"};
    QTest::newRow("left of the picture") << QSize(2, 1) << QSize(2, 1) << -1 << 0 << 255 << 9
                                         << QStringList{"- -"};
}

void TstPixelAlgorithms::blend()
{
    QFETCH(QSize, dstSize);
    QFETCH(QSize, srcSize);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, alpha);
    QFETCH(int, error);
    QFETCH(QStringList, rows);

    PcDibSection dst, src, bystander;
    paint(dst, dstSize.width(), dstSize.height(), dstPx);
    paint(src, srcSize.width(), srcSize.height(), srcPx);
    QCOMPARE(errorOf([&] { bystander.CodeAlphaBlend(dst, src, left, top, -1, -1, alpha); }), error);

    QCOMPARE(rows.size(), dstSize.height());
    for (int y = 0; y < dstSize.height(); ++y) {
        const QStringList cells = rows[y].split(u' ');
        QCOMPARE(cells.size(), dstSize.width());
        for (int x = 0; x < dstSize.width(); ++x) {
            Px want = dstPx(x, y);
            if (cells[x] != QStringLiteral("-")) {
                const Px s = srcPx(cells[x].section(u'.', 0, 0).toInt(), cells[x].section(u'.', 1, 1).toInt());
                want = {s.b, s.g, s.r, want.a}; // the fourth byte never changes
            }
            QCOMPARE(pixelAt(dst, x, y), want);
        }
    }
    // The source is only read.
    for (int y = 0; y < srcSize.height(); ++y)
        for (int x = 0; x < srcSize.width(); ++x)
            QCOMPARE(pixelAt(src, x, y), srcPx(x, y));
}

void TstPixelAlgorithms::blendMixesByTheConstantAlpha()
{
    PcDibSection dst, src;
    fill(dst, {{{200, 0, 255, 9}}});
    fill(src, {{{100, 255, 0, 1}}});
    // (1 - 128/255) * d + s * 128 / 255: 149.80, 128, 127
    QVERIFY(PcDibSection::CodeAlphaBlend(dst, src, 0, 0, -1, -1, 128));
    QCOMPARE(pixelAt(dst, 0, 0), (Px{150, 128, 127, 9}));

    // Left out, the constant alpha is 0: nothing changes.
    QVERIFY(PcDibSection::CodeAlphaBlend(dst, src));
    QCOMPARE(pixelAt(dst, 0, 0), (Px{150, 128, 127, 9}));

    // Outside 0..255 the sum can leave the byte: blue 50 is written, green 382 overflows.
    QCOMPARE(errorOf([&] { PcDibSection::CodeAlphaBlend(dst, src, 0, 0, -1, -1, 510); }), 6);
    QCOMPARE(pixelAt(dst, 0, 0), (Px{50, 128, 127, 9}));
}

void TstPixelAlgorithms::clearZeroesEveryByte()
{
    PcDibSection p;
    paint(p, 3, 2, dstPx);
    QVERIFY(p.Clear(200));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(pixelAt(p, x, y), Px{});
}

void TstPixelAlgorithms::randomBitsArePremultiplied()
{
    for (const bool gray : {true, false}) {
        QRandomGenerator rng(gray ? 7 : 8);
        PcDibSection p;
        QVERIFY(p.Create(40, 30));
        QVERIFY(p.RandomiseBits(gray, [&] { return float(rng.generateDouble()); }));
        int alphas = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const Px v = pixelAt(p, x, y);
                QVERIFY(v.b <= v.a && v.g <= v.a && v.r <= v.a);
                if (gray)
                    QVERIFY(v.b == v.g && v.g == v.r);
                alphas |= v.a;
            }
        QCOMPARE(alphas, 255); // the fourth bytes really vary
    }
    // Time-seeded, the same holds.
    PcDibSection p;
    QVERIFY(p.Create(16, 16));
    QVERIFY(p.RandomiseBits());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Px v = pixelAt(p, x, y);
            QVERIFY(v.b <= v.a && v.g <= v.a && v.r <= v.a);
        }
}

void TstPixelAlgorithms::randomBitsDrawInTheirOrder()
{
    PcDibSection p;
    QVERIFY(p.Create(1, 1));
    // Grey: level 51, then alpha 153; colour 153 * 51 / 255 = 30.6.
    QVERIFY(p.RandomiseBits(true, sequence({0.2f, 0.6f})));
    QCOMPARE(pixelAt(p, 0, 0), (Px{31, 31, 31, 153}));
    // Colour: alpha 127.5 -> 128 (to even), then blue, green, red.
    QVERIFY(p.RandomiseBits(false, sequence({0.5f, 0.5f, 0.25f, 0.75f})));
    QCOMPARE(pixelAt(p, 0, 0), (Px{64, 32, 96, 128}));
}

void TstPixelAlgorithms::resampleToTheSameSizeCopies()
{
    PcDibSection p;
    paint(p, 3, 2, srcPx);
    setPixel(p, 2, 1, {90, 80, 70, 0}); // colours above the fourth byte survive too
    const auto copy = p.Resample(2, 3);
    QVERIFY(copy);
    QCOMPARE(copy->Width(), 3);
    QCOMPARE(copy->Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(pixelAt(*copy, x, y), pixelAt(p, x, y));
    QVERIFY(!p.Resample(0, 0));
}

void TstPixelAlgorithms::resampleInterpolates_data()
{
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QList<int>>("expected"); // blue bytes, memory rows bottom first

    // Scale (3 - 1) / 2 = 1: the target takes source pixels (0..1, 0..1)
    // as they are; a divisor of target - 1 would reach column 3 and fail.
    QTest::newRow("3x3 to 2x2") << QSize(2, 2) << QList<int>{1, 3, 2, 4};
    // Scale (3 - 1) / 4 = 0.5: every other value falls on a half. Each step
    // rounds halves to even, the vertical one first: at (1, 1) the columns
    // give 1.5 -> 2 and 3.5 -> 4, then 3 (rounding once would give 2.5 -> 2).
    QTest::newRow("3x3 to 4x4") << QSize(4, 4)
                                << QList<int>{1, 2, 3, 6, //
                                              2, 3, 4, 8, //
                                              2, 3, 4, 8, //
                                              1, 4, 6, 9};
}

void TstPixelAlgorithms::resampleInterpolates()
{
    QFETCH(QSize, target);
    QFETCH(QList<int>, expected);
    const QList<QList<int>> source{{1, 3, 10}, {2, 4, 13}, {0, 7, 12}};
    PcDibSection p;
    QList<QList<Px>> rows;
    // Green and red carry the same values shifted by even steps, which keeps
    // every half rounding the same way.
    for (const auto& row : source) {
        rows.append(QList<Px>());
        for (int v : row)
            rows.back().append(Px{v, v + 100, v + 200, 255});
    }
    fill(p, rows);

    const auto out = p.Resample(target.height(), target.width());
    QVERIFY(out);
    QCOMPARE(out->Width(), target.width());
    QCOMPARE(out->Height(), target.height());
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const int v = expected[y * target.width() + x];
            QCOMPARE(pixelAt(*out, x, y), (Px{v, v + 100, v + 200, 0})); // fourth byte not written
        }
}

void TstPixelAlgorithms::resampleOfAOnePixelWideSourceRaises9()
{
    PcDibSection p;
    paint(p, 1, 5, srcPx);
    QCOMPARE(errorOf([&] { p.Resample(5, 2); }), 9);
    for (int y = 0; y < 5; ++y)
        QCOMPARE(pixelAt(p, 0, y), srcPx(0, y));
}

void TstPixelAlgorithms::greyRoundTrips_data()
{
    QTest::addColumn<int>("v");
    for (int v : {0, 1, 2, 127, 128, 129, 200, 254, 255})
        QTest::addRow("%d", v) << v;
}

void TstPixelAlgorithms::greyRoundTrips()
{
    QFETCH(int, v);
    const auto hls = PcDibSection::ColourToHls(v, v, v);
    QCOMPARE(hls.hue, 0.0f);
    QCOMPARE(hls.saturation, 0.0f);
    const auto rgb = PcDibSection::HlsToColour(hls.hue, hls.saturation, hls.luminance);
    QCOMPARE(rgb.red, v);
    QCOMPARE(rgb.green, v);
    QCOMPARE(rgb.blue, v);

    PcDibSection p;
    fill(p, {{grey(v), Px{v, v, v, 17}}});
    QVERIFY(p.ModifyHLS(1, 1, 1));
    QCOMPARE(pixelAt(p, 0, 0), grey(v));
    QCOMPARE(pixelAt(p, 1, 0), (Px{v, v, v, 17}));
}

void TstPixelAlgorithms::hlsFactors()
{
    PcDibSection p;
    fill(p, {{kWhite, kGreen, grey(64)}});
    QVERIFY(p.ModifyHLS(1, 2, 1)); // luminance capped at 1
    QCOMPARE(pixelAt(p, 0, 0), kWhite);
    QCOMPARE(pixelAt(p, 1, 0), kWhite);
    QCOMPARE(pixelAt(p, 2, 0), grey(128));

    fill(p, {{kWhite, kGreen, grey(64)}});
    QVERIFY(p.ModifyHLS(1, 0, 1));
    for (int x = 0; x < 3; ++x)
        QCOMPARE(pixelAt(p, x, 0), kBlack);

    fill(p, {{kWhite, kGreen, grey(64)}});
    QVERIFY(p.ModifyHLS(1, 1, 0)); // no saturation: grey of the same luminance
    QCOMPARE(pixelAt(p, 1, 0), grey(128));

    fill(p, {{kWhite, kGreen, Px{10, 20, 30, 40}}});
    QVERIFY(p.Lighten(-100));
    for (int x = 0; x < 3; ++x)
        QCOMPARE(pixelAt(p, x, 0), (Px{0, 0, 0, x == 2 ? 40 : 255}));
}

void TstPixelAlgorithms::lightenBelowMinus100OverflowsAtTheFirstLitPixel()
{
    PcDibSection p;
    fill(p, {{kBlack, kWhite}, {Px{0, 0, 1, 255}, kBlack}});
    QCOMPARE(errorOf([&] { p.Lighten(-150); }), 6);
    QCOMPARE(pixelAt(p, 0, 0), kBlack);
    QCOMPARE(pixelAt(p, 0, 1), (Px{0, 0, 1, 255}));
    QCOMPARE(pixelAt(p, 1, 0), kWhite);

    fill(p, {{kBlack, kBlack}});
    QVERIFY(p.Lighten(-150));
}

void TstPixelAlgorithms::modifyHlsKeepsWhatItWroteBeforeAnOverflow()
{
    // Hue x 1.5: green (2) turns cyan (3); blue (4) reaches 6, where red
    // leaves the byte. Pixels go column by column, bottom row first.
    PcDibSection p;
    fill(p, {{kGreen, kGreen}, {kBlue, kGreen}});
    QCOMPARE(errorOf([&] { p.ModifyHLS(1.5, 1, 1); }), 6);
    QCOMPARE(pixelAt(p, 0, 0), kCyan);
    QCOMPARE(pixelAt(p, 0, 1), kBlue);
    QCOMPARE(pixelAt(p, 1, 0), kGreen);
    QCOMPARE(pixelAt(p, 1, 1), kGreen);
}

QTEST_MAIN(TstPixelAlgorithms)
#include "tst_pixelalgorithms.moc"
