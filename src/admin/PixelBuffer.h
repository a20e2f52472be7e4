#pragma once
// Nothing in the program uses the picture classes; they are kept because the system defines them.
#include "admin/PictureError.h"

#include <QImage>
#include <QtGlobal>
#include <cmath>
#include <vector>

namespace orl {

// Pixel memory of a 32-bit picture in the layout the picture files store: four bytes a pixel (blue, green, red, a fourth byte used as alpha with
// the colours premultiplied by it), rows of width * 4 bytes without filler,
// and the bottom row of the picture first. Qt keeps the top row first, so
// every conversion to and from QImage mirrors the rows.
class PixelBuffer {
public:
    // What the fourth byte means to the QImage made from the buffer.
    enum class AlphaUse {
        Verbatim,      // the bytes as they are (premultiplied ARGB)
        Opaque,        // ignored: an opaque picture, as a plain copy shows it
        Premultiplied, // alpha, with colours above it limited to it so the
                       // image is valid premultiplied data
    };

    // Drops the old memory; false (and empty) when a side is not positive or
    // the memory cannot be had. New memory is zero.
    bool allocate(int width, int height);
    void release();

    bool isNull() const { return m_bytes.empty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int bytesPerLine() const { return m_width * 4; }
    qint64 byteCount() const { return qint64(m_bytes.size()); }
    uchar* bits() { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    const uchar* bits() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }

    // The picture with the top row first; a null image when empty.
    QImage toImage(AlphaUse use = AlphaUse::Verbatim) const;
    // Takes over the pixels of an image of the buffer's own size (converted
    // to premultiplied ARGB where it is held otherwise).
    void setFromImage(const QImage& image);

    // The largest picture the bitmap format can describe (its size field
    // is 32 bits).
    static bool sizeFits(qint64 width, qint64 height);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uchar> m_bytes;
};

// The pixel memory laid out as bytes by column (0 .. bytesPerLine - 1) and
// memory row (0 .. rows - 1, bottom row first). Every index is checked: one
// outside raises the out-of-range error. The view owns nothing.
class PixelGrid {
public:
    PixelGrid(uchar* bits, int bytesPerLine, int rows)
        : m_bits(bits), m_bytesPerLine(bytesPerLine), m_rows(rows) {}
    explicit PixelGrid(PixelBuffer& b) : PixelGrid(b.bits(), b.bytesPerLine(), b.height()) {}

    int bytesPerLine() const { return m_bytesPerLine; }
    int rows() const { return m_rows; }
    bool inside(qint64 x, qint64 y) const
    {
        return x >= 0 && x < m_bytesPerLine && y >= 0 && y < m_rows;
    }
    uchar& operator()(qint64 x, qint64 y) const
    {
        if (!inside(x, y))
            PictureError::raiseOutOfRange();
        return m_bits[y * m_bytesPerLine + x];
    }

private:
    uchar* m_bits;
    int m_bytesPerLine;
    int m_rows;
};

// The same view without the checks, for loops whose every index was shown to
// lie inside before they start.
class RawPixelGrid {
public:
    explicit RawPixelGrid(const PixelGrid& g) : m_bits(&g(0, 0)), m_bytesPerLine(g.bytesPerLine()) {}
    uchar& operator()(qint64 x, qint64 y) const { return m_bits[y * m_bytesPerLine + x]; }

private:
    uchar* m_bits;
    int m_bytesPerLine;
};

// The system's conversions of a real number: to the nearest integer,
// halves to the even one (2.5 -> 2, 3.5 -> 4); a value that does not fit the
// target (a byte 0..255, a 32-bit integer) raises the overflow error.
inline double roundHalfEven(double v)
{
    // Adding and taking away 1.5 * 2^52 leaves no fraction, and the default
    // rounding mode (which the program never leaves) rounds halves to even.
    // Larger values have no fraction already.
    constexpr double shift = 6755399441055744.0;
    if (!(std::fabs(v) < 2251799813685248.0))
        return v;
    return (v + shift) - shift;
}

inline uchar toByte(double v)
{
    const double r = roundHalfEven(v);
    if (!(r >= 0 && r <= 255))
        PictureError::raiseOverflow();
    return uchar(r);
}

inline qint32 toInteger(double v)
{
    const double r = roundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        PictureError::raiseOverflow();
    return qint32(r);
}

inline uchar toByte(qint64 v)
{
    if (v < 0 || v > 255)
        PictureError::raiseOverflow();
    return uchar(v);
}

} // namespace orl
