#pragma once
// Nothing in the program uses the picture classes; they are kept because the system defines them.
#include "admin/PixelBuffer.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPixmap;

namespace orl {

// The raster operations of a plain copy (PaintPicture's opcode). The values
// are the standard raster-operation codes, so a caller that hands the code
// over as a number gets the operation that number names.
enum class Rop : quint32 {
    SrcCopy = 0x00CC0020,
    SrcPaint = 0x00EE0086,   // source OR destination
    SrcAnd = 0x008800C6,
    SrcInvert = 0x00660046,  // source XOR destination
    SrcErase = 0x00440328,   // source AND NOT destination
    NotSrcCopy = 0x00330008,
    NotSrcErase = 0x001100A6, // NOT (source OR destination)
    MergePaint = 0x00BB0226, // NOT source OR destination
    DstInvert = 0x00550009,
    Blackness = 0x00000042,
    Whiteness = 0x00FF0062,
};

// Copies a rectangle of source (top-left at srcLeft, srcTop) onto the painter
// at destLeft, destTop with the raster operation; nothing is stretched. The
// one way every picture class copies pixels.
void copyWithRop(QPainter& painter, int destLeft, int destTop, int width, int height,
                 const QImage& source, int srcLeft, int srcTop, Rop rop);

// Uniform values in [0, 1), one a call.
using UniformSource = std::function<float()>;
// A generator seeded from the time of day (seconds since midnight).
UniformSource timeSeededSource();

// An off-screen 32-bit picture whose pixel memory the algorithms below work
// on in place (see PixelBuffer for the layout: bottom row first). "Device
// contexts" are Qt's: a QImage to copy from, a QPainter to paint onto.
// An object that holds no pixel memory (new, after ClearUp, after a failed
// Create) never touches memory: the operations do nothing and say so.
class PcDibSection {
public:
    PcDibSection() = default;
    ~PcDibSection() { ClearUp(); }
    PcDibSection(const PcDibSection&) = delete;
    PcDibSection& operator=(const PcDibSection&) = delete;

    // Painting through the bits directly, where the raster operation plays
    // no part; carried over a successful Create, off after ClearUp.
    bool UseDrawDib() const { return m_drawDib; }
    void UseDrawDib(bool state) { m_drawDib = state; }

    // Describes a picture of the size in the header and makes its memory in
    // pixels; false when a side is not positive or the memory cannot be had.
    bool CreateDIB(int width, int height, PixelBuffer& pixels);
    void CreateFromPicture(const QPixmap& picture);
    // The whole bitmap becomes the picture; a null image leaves it empty.
    void CreateFromHBitmap(const QImage& bitmap);
    bool Create(int width, int height);

    // The size last asked for, also after ClearUp or a failed Create.
    int BytesPerScanLine() const { return m_header.width * 4; }
    int Width() const { return m_header.width; }
    int Height() const { return m_header.height; }

    // Copies from source into the top-left corner; a negative width or height
    // stands for the picture's own.
    void LoadPictureBlt(const QImage& source, int srcLeft = 0, int srcTop = 0, int srcWidth = -1,
                        int srcHeight = -1, Rop rop = Rop::SrcCopy);
    // Writes an uncompressed bottom-up .bmp; true when every write completed.
    // A file that cannot be made raises error 17. Nothing is written (false)
    // when the object holds no pixel memory.
    bool SavePicture(const QString& fileName);
    void PaintPicture(QPainter& painter, int destLeft = 0, int destTop = 0, int destWidth = -1,
                      int destHeight = -1, int srcLeft = 0, int srcTop = 0, Rop rop = Rop::SrcCopy);
    // Blends the picture, premultiplied alpha in the fourth byte, with a
    // constant alpha on top; false (nothing drawn) when the rectangle leaves
    // the picture.
    bool AlphaPaintPicture(QPainter& painter, int destLeft = 0, int destTop = 0, int destWidth = -1,
                           int destHeight = -1, int srcLeft = 0, int srcTop = 0,
                           int constantAlpha = 255);

    // The pixel algorithms. Errors 9 (an index outside a picture) and 6 (a
    // value outside a byte) end them; what was written before stays. False
    // when a picture involved holds no pixel memory (nothing done).
    static bool CodeAlphaBlend(PcDibSection& dst, PcDibSection& src, int destLeft = 0,
                               int destTop = 0, int destWidth = -1, int destHeight = -1,
                               int sourceConstantAlpha = 0);
    bool Clear(int alpha = 0);
    bool RandomiseBits(bool gray = false);
    bool RandomiseBits(bool gray, const UniformSource& random);
    // Height first. Empty pointer when the new picture cannot be made or this
    // one holds no pixel memory.
    std::unique_ptr<PcDibSection> Resample(int newHeight, int newWidth) const;
    bool ModifyHLS(double hue, double luminance, double saturation);
    bool Lighten(int amount);

    // The picture as Qt holds it (top row first, bytes as they are); a null
    // image when empty.
    QImage hdc() const { return m_pixels.toImage(); }
    const PixelBuffer* hDib() const { return m_pixels.isNull() ? nullptr : &m_pixels; }
    uchar* DIBSectionBitsPtr() { return m_pixels.bits(); }
    const uchar* DIBSectionBitsPtr() const { return m_pixels.bits(); }

    void ClearUp();

    // The 44 bytes of the header and its empty colour-table entry, as saved.
    QByteArray bitmapInfo() const;

    // Hue in sextants (-1 .. 5), saturation and luminance 0 .. 1.
    struct Hls {
        float hue = 0, saturation = 0, luminance = 0;
    };
    static Hls ColourToHls(int red, int green, int blue);
    struct Rgb {
        qint32 red = 0, green = 0, blue = 0;
    };
    static Rgb HlsToColour(float hue, float saturation, float luminance);

private:
    struct Header {
        qint32 width = 0;
        qint32 height = 0;
        quint32 sizeImage = 0;
    };

    void InterpolateInto(PcDibSection& target) const;
    // The loop of ModifyHLS and Lighten: each pixel's HLS goes through change.
    bool recolour(const std::function<void(Hls&)>& change);

    Header m_header;
    PixelBuffer m_pixels;
    bool m_drawDib = false;
};

} // namespace orl
