/*
 * Keeps one off-screen pixmap for reuse: hdc hands it out for painting and Draw copies it onto a
 * target.
 */
#include "admin/PcMemDC.h"

#include "admin/PcDibSection.h"

#include <QPainter>

namespace orl {

QPaintDevice* PcMemDC::hdc(int width, int height)
{
    // Both sides must fit. With a 200 x 100 buffer, asking for 150 x 120 replaces it by one of 150
    // x 120, and pointers handed out earlier become invalid.
    if (m_buffer && width <= m_width && height <= m_height)
        return m_buffer.get();
    return MakeBuffer(width, height) ? m_buffer.get() : nullptr;
}

void PcMemDC::Draw(QPainter& target, int xSrc, int ySrc, int widthSrc, int heightSrc, int xDst,
                   int yDst) const
{
    if (!m_buffer)
        return;
    copyWithRop(target, xDst, yDst, widthSrc < 1 ? m_width : widthSrc, heightSrc < 1 ? m_height : heightSrc,
                m_buffer->toImage(), xSrc, ySrc, Rop::SrcCopy);
}

bool PcMemDC::MakeBuffer(int width, int height)
{
    FreeBuffer();
    if (width <= 0 || height <= 0)
        return false;
    auto buffer = std::make_unique<QPixmap>(width, height);
    if (buffer->isNull())
        return false;
    // The size is stored only together with a usable pixmap, so a failure leaves 0 x 0.
    m_buffer = std::move(buffer);
    m_width = width;
    m_height = height;
    return true;
}

void PcMemDC::FreeBuffer()
{
    m_buffer.reset();
    m_width = m_height = 0;
}

} // namespace orl
