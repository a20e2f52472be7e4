#pragma once
// Small pictures written and read by memory position (x in pixels, memory
// row y: 0 is the bottom row of the picture).
#include "admin/PcDibSection.h"

#include <QList>
#include <QString>
#include <QTest>

namespace orl::test {

struct Px {
    int b = 0, g = 0, r = 0, a = 0;
    bool operator==(const Px&) const = default;
};

inline Px pixelAt(const PcDibSection& p, int x, int y)
{
    const uchar* q = p.DIBSectionBitsPtr() + qint64(y) * p.BytesPerScanLine() + x * 4;
    return {q[0], q[1], q[2], q[3]};
}

inline void setPixel(PcDibSection& p, int x, int y, Px v)
{
    uchar* q = p.DIBSectionBitsPtr() + qint64(y) * p.BytesPerScanLine() + x * 4;
    q[0] = uchar(v.b);
    q[1] = uchar(v.g);
    q[2] = uchar(v.r);
    q[3] = uchar(v.a);
}

// A picture whose memory rows are given bottom row first.
inline void fill(PcDibSection& p, const QList<QList<Px>>& rows)
{
    QVERIFY(p.Create(int(rows.first().size()), int(rows.size())));
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            setPixel(p, x, y, rows[y][x]);
}

// Runs f and gives the number of the picture error it raised, 0 for none.
template <typename F>
int errorOf(F&& f)
{
    try {
        f();
    } catch (const PictureError& e) {
        return e.number();
    }
    return 0;
}

} // namespace orl::test

namespace QTest {
template <>
inline char* toString(const orl::test::Px& p)
{
    return qstrdup(qPrintable(QStringLiteral("(b %1, g %2, r %3, a %4)").arg(p.b).arg(p.g).arg(p.r).arg(p.a)));
}
} // namespace QTest
