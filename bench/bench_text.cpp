// Prints how long the pinyin initials and the number formatter take on
// realistic volumes, each beside a baseline loop measured in the same run.

#include "platform/text/Gbk.h"
#include "platform/text/NumberFormat.h"
#include "services/Pinyin.h"
#include "services/TextServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>

using namespace orl;

namespace {

// Keeps the fraction of a millisecond, so a very short step still shows: 250,000 ns gives 0.25.
double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Customer names of 2 to 12 characters: mostly GB2312 level-1 characters,
// some Latin letters, digits and brackets as real names carry them.
QStringList customerNames(int count)
{
    // The fixed seed gives the same names on each run, so timings taken at different times cover
    // the same input.
    QRandomGenerator rng(20240305);
    const QString extras = QStringLiteral("ABCDEFGHJKLMNPQRSTWXYZ0123456789()（）-");
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        // bounded(11) yields 0 to 10, so len runs from 2 to 12.
        const int len = 2 + int(rng.bounded(11));
        QByteArray gbk;
        QString name;
        for (int k = 0; k < len; ++k) {
            // About one character in ten comes from extras. The GBK bytes gathered so far are
            // decoded first, so the characters stay in the order in which they were drawn.
            if (rng.bounded(10) == 0) {
                name += fromGbk(gbk);
                gbk.clear();
                name += extras.at(int(rng.bounded(extras.size())));
            } else {
                // bounded excludes its upper end: the lead byte runs from 0xB0 to 0xD6 and the
                // trail byte from 0xA1 to 0xFD.
                gbk.append(char(0xB0 + rng.bounded(0xD7 - 0xB0)));
                gbk.append(char(0xA1 + rng.bounded(0xFE - 0xA1)));
            }
        }
        // Decodes the bytes gathered since the last extra; without this a name would lose its
        // tail.
        name += fromGbk(gbk);
        names.append(name);
    }
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes in something from each timed result and is printed at the end, so the loops' work
    // counts as used and cannot be optimised away.
    qint64 sink = 0;

    // --- getPY on 100,000 customer names ---
    const QStringList names = customerNames(100000);
    qint64 chars = 0;
    for (const QString& n : names)
        chars += n.size();

    QElapsedTimer t;
    t.start();
    // Called ahead of the name loops so that the table's cost is not counted in pyMs.
    sink += getPY(QStringLiteral("啊")).size(); // builds the code table once
    const double tableMs = ms(t);

    t.restart();
    for (const QString& n : names) {
        // Building from pointer and length copies the characters; a plain QString copy would only
        // share them.
        QString copy(n.constData(), n.size()); // deep copy of each name
        sink += copy.size();
    }
    const double copyMs = ms(t);

    t.restart();
    for (const QString& n : names)
        sink += getPY(n).size();
    const double pyMs = ms(t);

    t.restart();
    for (const QString& n : names)
        sink += toGbk(n).size();
    const double gbkMs = ms(t);

    std::printf("getPY: %d names (%lld characters, 2-12 each)\n", int(names.size()), chars);
    std::printf("  one-time code table build      %8.2f ms\n", tableMs);
    std::printf("  baseline: deep QString copy    %8.2f ms\n", copyMs);
    std::printf("  getPY                          %8.2f ms\n", pyMs);
    std::printf("  reference: toGbk of each name  %8.2f ms\n", gbkMs);

    // --- format_val on 1,000,000 values ---
    QRandomGenerator rng(7);
    const int count = 1000000;
    std::vector<double> values(count);
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        values[i] = double(rng.bounded(100000000)) / 1000.0 - 20000.0; // -20000.000 .. 79999.999
        // Twelve significant digits are more than the eight these values can need, so 79999.999 is
        // written in full.
        texts.append(QString::number(values[i], 'g', 12));
    }
    const QString fmt = QStringLiteral("#0.00");

    t.restart();
    for (int i = 0; i < count; ++i)
        sink += QString::number(values[i], 'f', 2).size();
    const double numberMs = ms(t);

    t.restart();
    for (int i = 0; i < count; ++i)
        sink += formatNumber(values[i], fmt).size();
    const double formatMs = ms(t);

    t.restart();
    for (int i = 0; i < count; ++i)
        sink += texts.at(i).toDouble() > 0 ? 1 : 0;
    const double toDoubleMs = ms(t);

    t.restart();
    for (int i = 0; i < count; ++i)
        sink += format_val(texts.at(i), fmt).size();
    const double formatValMs = ms(t);

    std::printf("format_val: %d values, format \"#0.00\"\n", count);
    std::printf("  baseline: QString::number(v,'f',2)          %8.2f ms\n", numberMs);
    std::printf("  formatNumber(double)                        %8.2f ms\n", formatMs);
    std::printf("  baseline: QString::toDouble of the texts    %8.2f ms\n", toDoubleMs);
    std::printf("  format_val(text) (read + format)            %8.2f ms\n", formatValMs);
    std::printf("(checksum %lld)\n", sink);
    return 0;
}
