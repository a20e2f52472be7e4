/*
 * Owns the pixel bytes of a picture, four per pixel with the bottom row first, and converts them
 * to and from QImage, whose top row comes first. allocate must succeed before the conversions do
 * anything; release returns to the empty state.
 */
#include "admin/PixelBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace orl {

bool PixelBuffer::sizeFits(qint64 width, qint64 height)
{
    // The 64-bit parameters widen the sides before multiplying. 23170 x 23170 takes 2147395600
    // bytes and fits; 23171 x 23171 takes 2147580964 and is refused.
    return width > 0 && height > 0 && width * 4 * height <= std::numeric_limits<qint32>::max();
}

bool PixelBuffer::allocate(int width, int height)
{
    release();
    if (!sizeFits(width, height))
        return false;
    try {
        m_bytes.assign(size_t(width) * 4 * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        // Too big for this machine: the picture is refused as one too big
        // for the format (false), and the caller says so.
        release();
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

void PixelBuffer::release()
{
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<uchar>().swap(m_bytes);
    m_width = m_height = 0;
}

QImage PixelBuffer::toImage(AlphaUse use) const
{
    if (isNull())
        return {};
    QImage image(m_width, m_height,
                 use == AlphaUse::Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    const int bpl = bytesPerLine();
    for (int y = 0; y < m_height; ++y) {
        // Flips the rows: with height 3, image row 0 comes from buffer row 2.
        const uchar* from = m_bytes.data() + qint64(m_height - 1 - y) * bpl;
        uchar* to = image.scanLine(y);
        std::memcpy(to, from, size_t(bpl));
        if (use == AlphaUse::Verbatim)
            continue;
        auto* px = reinterpret_cast<QRgb*>(to);
        for (int x = 0; x < m_width; ++x) {
            const QRgb p = px[x];
            if (use == AlphaUse::Opaque) {
                px[x] = p | 0xff000000u;
            } else {
                // Premultiplied colours may not exceed their alpha, so they are capped: red 180
                // with alpha 100 becomes 100.
                const int a = qAlpha(p);
                px[x] = qRgba(std::min(qRed(p), a), std::min(qGreen(p), a), std::min(qBlue(p), a), a);
            }
        }
    }
    return image;
}

void PixelBuffer::setFromImage(const QImage& image)
{
    if (isNull() || image.width() != m_width || image.height() != m_height)
        return;
    QImage src = image;
    // These two formats already have the buffer's four-byte layout, so their rows can be copied as
    // they are.
    if (src.format() != QImage::Format_ARGB32_Premultiplied && src.format() != QImage::Format_RGB32)
        src = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int bpl = bytesPerLine();
    for (int y = 0; y < m_height; ++y)
        std::memcpy(m_bytes.data() + qint64(m_height - 1 - y) * bpl, src.constScanLine(y), size_t(bpl));
}

} // namespace orl
