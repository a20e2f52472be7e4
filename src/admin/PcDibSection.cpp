/*
 * Holds a 32-bit picture in memory, fills it from images, paints or blends it onto a QPainter and
 * saves it as a bitmap file. Create sets the header and the pixel buffer together, and the
 * loading, painting and saving methods return early while that buffer is empty. Loading draws into
 * a temporary QImage and copies the result back into the buffer; painting draws from a converted
 * copy. Both use copyWithRop for the drawing, while AlphaPaintPicture draws by itself.
 */
#include "admin/PcDibSection.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTime>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace orl {

namespace {

void putU16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// One write call: a failed call or fewer bytes than asked is a failed write
// (the file is then incomplete, so no retry of the rest).
bool writeCompleted(int fd, const char* data, qint64 size)
{
    qint64 written;
    do {
        // EINTR means the call was interrupted before any byte went out, so repeating it cannot
        // write data twice.
        written = ::write(fd, data, size_t(size));
    } while (written < 0 && errno == EINTR);
    return written == size;
}

QPainter::CompositionMode modeOf(Rop rop)
{
    switch (rop) {
    case Rop::SrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case Rop::SrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case Rop::SrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case Rop::SrcErase: return QPainter::RasterOp_SourceAndNotDestination;
    case Rop::NotSrcCopy: return QPainter::RasterOp_NotSource;
    case Rop::NotSrcErase: return QPainter::RasterOp_NotSourceAndNotDestination;
    case Rop::MergePaint: return QPainter::RasterOp_NotSourceOrDestination;
    case Rop::DstInvert: return QPainter::RasterOp_NotDestination;
    case Rop::SrcCopy:
    case Rop::Blackness:
    case Rop::Whiteness:
        break;
    }
    // Plain source mode also suits the two fills, since their result depends only on the fill
    // colour.
    return QPainter::CompositionMode_Source;
}

} // namespace

void copyWithRop(QPainter& painter, int destLeft, int destTop, int width, int height,
                 const QImage& source, int srcLeft, int srcTop, Rop rop)
{
    if (width <= 0 || height <= 0)
        return;
    painter.save();
    painter.setCompositionMode(modeOf(rop));
    const QRect whole(destLeft, destTop, width, height);
    // These three need no source pixels, so they cover the whole rectangle even where it lies
    // outside the source. For DstInvert the black is a placeholder: the mode looks only at the
    // destination.
    if (rop == Rop::Blackness || rop == Rop::Whiteness || rop == Rop::DstInvert) {
        painter.fillRect(whole, rop == Rop::Whiteness ? Qt::white : Qt::black);
    } else {
        // Only the part of the rectangle that lies on the source is copied.
        const QRect from = QRect(srcLeft, srcTop, width, height) & source.rect();
        // The destination moves by as much as was trimmed. With srcLeft -10, width 50 and a source
        // 100 wide, from starts at 0 and is 40 wide, and drawing starts at destLeft + 10.
        if (!from.isEmpty())
            painter.drawImage(QPoint(destLeft + from.x() - srcLeft, destTop + from.y() - srcTop),
                              source, from);
    }
    painter.restore();
}

UniformSource timeSeededSource()
{
    const float seconds = float(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
    quint32 seed;
    // The bit pattern of the float is the seed, so two sources made within the same millisecond
    // yield the same sequence.
    std::memcpy(&seed, &seconds, sizeof seed);
    // The engine is shared because std::function copies its callable: all copies of one source
    // advance the same sequence instead of each replaying it.
    auto engine = std::make_shared<std::mt19937>(seed);
    // 24 random bits scaled exactly into [0, 1).
    return [engine] { return float((*engine)() >> 8) * (1.0f / 16777216.0f); };
}

bool PcDibSection::CreateDIB(int width, int height, PixelBuffer& pixels)
{
    m_header.width = width;
    m_header.height = height;
    // Four-byte pixels need no row padding, so a 3 x 2 picture takes 24 bytes. The product is
    // formed in 64 bits to keep it from overflowing int.
    m_header.sizeImage = quint32(qint64(width) * 4 * height);
    return pixels.allocate(width, height);
}

bool PcDibSection::Create(int width, int height)
{
    // Read before ClearUp, which switches the flag off; after a failed CreateDIB it stays off.
    const bool drawDib = UseDrawDib();
    ClearUp();
    if (!CreateDIB(width, height, m_pixels))
        return false;
    UseDrawDib(drawDib);
    return true;
}

void PcDibSection::CreateFromPicture(const QPixmap& picture)
{
    CreateFromHBitmap(picture.toImage());
}

void PcDibSection::CreateFromHBitmap(const QImage& bitmap)
{
    // Create has already dropped the old picture by the time it fails, so a null bitmap, being 0 x
    // 0, ends with an empty object.
    if (!Create(bitmap.width(), bitmap.height()))
        return;
    LoadPictureBlt(bitmap);
}

void PcDibSection::ClearUp()
{
    m_pixels.release();
    m_drawDib = false;
}

void PcDibSection::LoadPictureBlt(const QImage& source, int srcLeft, int srcTop, int srcWidth,
                                  int srcHeight, Rop rop)
{
    if (m_pixels.isNull())
        return;
    const int width = srcWidth < 0 ? Width() : srcWidth;
    const int height = srcHeight < 0 ? Height() : srcHeight;
    if (width == 0 || height == 0)
        return;
    QImage target = m_pixels.toImage();
    {
        // The inner scope ends the painter before target is read back.
        QPainter painter(&target);
        copyWithRop(painter, 0, 0, width, height, source, srcLeft, srcTop, rop);
    }
    m_pixels.setFromImage(target);
}

QByteArray PcDibSection::bitmapInfo() const
{
    QByteArray info;
    info.reserve(44);
    // The 40 counts the header alone; the colour-table entry at the end brings the block to 44
    // bytes.
    putU32(info, 40);
    putU32(info, quint32(m_header.width));
    // A positive height tells readers that the bottom row comes first, which is how the buffer
    // stores its rows.
    putU32(info, quint32(m_header.height));
    putU16(info, 1);
    putU16(info, 32);
    putU32(info, 0); // uncompressed
    putU32(info, m_header.sizeImage);
    for (int i = 0; i < 4; ++i) // resolution and colour counts, never set
        putU32(info, 0);
    putU32(info, 0); // the one colour-table entry
    return info;
}

bool PcDibSection::SavePicture(const QString& fileName)
{
    if (m_pixels.isNull())
        return false;
    // O_TRUNC empties an existing file at once, so its old content is gone even if a later write
    // fails.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC,
                          0666);
    if (fd < 0) {
        // Saved first, because the calls that build the exception may change errno.
        const int err = errno;
        throw PictureError(PictureError::CannotCreateFile, PictureError::pictureSource(),
                           systemErrorText(err));
    }
    QByteArray fileHeader;
    fileHeader.append("BM", 2);
    // 58 is the 14-byte file header plus the 44 bytes of bitmapInfo, and so also the offset of the
    // pixels below. A 2 x 2 picture gives 16 + 58 = 74 bytes.
    putU32(fileHeader, m_header.sizeImage + 58);
    putU16(fileHeader, 0);
    putU16(fileHeader, 0);
    putU32(fileHeader, 58);
    const QByteArray info = bitmapInfo();

    // After the first failed write nothing more is written; what was written stays.
    bool ok = writeCompleted(fd, fileHeader.constData(), fileHeader.size())
              && writeCompleted(fd, info.constData(), info.size())
              && writeCompleted(fd, reinterpret_cast<const char*>(m_pixels.bits()), m_header.sizeImage);
    // Some file systems report a failed write only on close, so its result counts too.
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

void PcDibSection::PaintPicture(QPainter& painter, int destLeft, int destTop, int destWidth,
                                int destHeight, int srcLeft, int srcTop, Rop rop)
{
    if (m_pixels.isNull())
        return;
    // Painting through the bits shows the colours as they are, whatever the
    // raster operation asks.
    copyWithRop(painter, destLeft, destTop, destWidth < 0 ? Width() : destWidth,
                destHeight < 0 ? Height() : destHeight,
                m_pixels.toImage(PixelBuffer::AlphaUse::Opaque), srcLeft, srcTop,
                m_drawDib ? Rop::SrcCopy : rop);
}

bool PcDibSection::AlphaPaintPicture(QPainter& painter, int destLeft, int destTop, int destWidth,
                                     int destHeight, int srcLeft, int srcTop, int constantAlpha)
{
    if (m_pixels.isNull())
        return false;
    // The default size is the full picture, so a nonzero srcLeft or srcTop needs an explicit
    // smaller size to pass the check below.
    const QRect from(srcLeft, srcTop, destWidth < 0 ? Width() : destWidth,
                     destHeight < 0 ? Height() : destHeight);
    // A rectangle that leaves the picture fails as a whole: nothing is drawn,
    // so a caller never gets half a picture.
    if (from.isEmpty() || !QRect(0, 0, Width(), Height()).contains(from) || constantAlpha < 0
        || constantAlpha > 255)
        return false;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Multiplies with the opacity the painter already has: 0.5 and a constant alpha of 51 give
    // 0.1.
    painter.setOpacity(painter.opacity() * constantAlpha / 255.0);
    painter.drawImage(QRect(QPoint(destLeft, destTop), from.size()),
                      m_pixels.toImage(PixelBuffer::AlphaUse::Premultiplied), from);
    painter.restore();
    return true;
}

} // namespace orl
