// The pixel algorithms of PcDibSection. Each works in place through a checked
// byte grid over the pixel memory and follows the old loop orders, so an error
// leaves exactly the pixels written that the old program left written.
#include "admin/PcDibSection.h"

#include <algorithm>
#include <cstring>

namespace orl {

namespace {

// Whole part: the largest integer not above the value.
qint64 wholePart(double v)
{
    return qint64(std::floor(v));
}

PixelGrid gridOver(const PixelBuffer& pixels)
{
    // The grid only reads through a source's memory.
    auto& b = const_cast<PixelBuffer&>(pixels);
    return PixelGrid(b);
}

} // namespace

bool PcDibSection::CodeAlphaBlend(PcDibSection& dst, PcDibSection& src, int destLeft, int destTop,
                                  int destWidth, int destHeight, int sourceConstantAlpha)
{
    if (dst.m_pixels.isNull() || src.m_pixels.isNull())
        return false;
    const PixelGrid from = gridOver(src.m_pixels);
    const PixelGrid to = gridOver(dst.m_pixels);
    // A negative size stands for all the two pictures share; an explicit one
    // counts pixels and rows.
    const qint64 byteWidth =
        destWidth < 0 ? 4 * qint64(std::min(src.Width(), dst.Width())) : 4 * qint64(destWidth);
    const qint64 rows = destHeight < 0 ? std::min(src.Height(), dst.Height()) : destHeight;
    const int a = sourceConstantAlpha;
    const double keep = 1.0 - a / 255.0;
    const qint64 left = qint64(destLeft) * 4;

    // Column by column, each column bottom row first.
    for (qint64 x = 0; x <= byteWidth - 4; x += 4) {
        for (qint64 y = 0; y < rows; ++y) {
            for (int k = 0; k < 3; ++k) {
                const qint64 s = from(x + k, y);
                uchar& d = to(x + left + k, y + destTop);
                d = toByte(keep * d + double(s * a) / 255.0);
            }
        }
    }
    return true;
}

bool PcDibSection::Clear(int alpha)
{
    // The fourth byte is cleared as well: alpha never reached the pixels.
    Q_UNUSED(alpha);
    if (m_pixels.isNull())
        return false;
    std::memset(m_pixels.bits(), 0, size_t(m_pixels.byteCount()));
    return true;
}

bool PcDibSection::RandomiseBits(bool gray)
{
    return RandomiseBits(gray, timeSeededSource());
}

bool PcDibSection::RandomiseBits(bool gray, const UniformSource& random)
{
    if (m_pixels.isNull())
        return false;
    const PixelGrid g(m_pixels);
    for (qint64 y = 0; y < g.rows(); ++y) {
        for (qint64 x = 0; x < g.bytesPerLine(); x += 4) {
            if (gray) {
                const qint64 level = toInteger(double(random() * 255.0f));
                const uchar a = toByte(double(random() * 255.0f));
                g(x + 3, y) = a;
                const uchar c = toByte(double(a * level) / 255.0);
                g(x, y) = c;
                g(x + 1, y) = c;
                g(x + 2, y) = c;
            } else {
                const uchar a = toByte(double(random() * 255.0f));
                g(x + 3, y) = a;
                for (int k = 0; k < 3; ++k)
                    g(x + k, y) = toByte(double(random() * 255.0f * float(a) / 255.0f));
            }
        }
    }
    return true;
}

std::unique_ptr<PcDibSection> PcDibSection::Resample(int newHeight, int newWidth) const
{
    if (m_pixels.isNull())
        return nullptr;
    auto made = std::make_unique<PcDibSection>();
    if (!made->Create(newWidth, newHeight))
        return nullptr;
    if (newWidth == Width() && newHeight == Height())
        made->LoadPictureBlt(hdc());
    else
        InterpolateInto(*made); // an error drops the new picture with the unwinding
    return made;
}

void PcDibSection::InterpolateInto(PcDibSection& target) const
{
    const PixelGrid from = gridOver(m_pixels);
    const PixelGrid to(target.m_pixels);
    const int tw = target.Width();
    const int th = target.Height();
    // The divisor is the target size itself, not the size minus one.
    const float xs = float(double(Width() - 1) / tw);
    const float ys = float(double(Height() - 1) / th);
    for (qint64 y = 0; y < th; ++y) {
        const float sy = float(double(ys) * y);
        const qint64 yi = wholePart(sy);
        const float yf = float(double(sy) - yi);
        for (qint64 x = 0; x < tw; ++x) {
            const float sx = float(double(xs) * x);
            const qint64 xi = wholePart(sx);
            const float xf = float(double(sx) - xi);
            for (int k = 0; k < 3; ++k) {
                const int p00 = from(4 * xi + k, yi);
                const int p01 = from(4 * xi + k, yi + 1);
                const int p10 = from(4 * (xi + 1) + k, yi);
                const int p11 = from(4 * (xi + 1) + k, yi + 1);
                // Vertical step first, each rounded, then the horizontal one.
                const qint32 v0 = toInteger((1.0 - yf) * p00 + double(yf) * p01);
                const qint32 v1 = toInteger((1.0 - yf) * p10 + double(yf) * p11);
                const qint32 value = toInteger((1.0 - xf) * v0 + double(xf) * v1);
                to(4 * x + k, y) = uchar(std::clamp(value, 0, 255));
            }
        }
    }
}

PcDibSection::Hls PcDibSection::ColourToHls(int red, int green, int blue)
{
    const float r = float(red / 255.0);
    const float g = float(green / 255.0);
    const float b = float(blue / 255.0);
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    Hls out;
    out.luminance = float((double(max) + min) / 2);
    if (max == min)
        return out;
    const float d = float(double(max) - min);
    out.saturation = out.luminance <= 0.5f ? float(d / (double(max) + min))
                                           : float(d / (2.0 - max - min));
    if (r == max)
        out.hue = float((double(g) - b) / d);
    else if (g == max)
        out.hue = float(2 + (double(b) - r) / d);
    else
        out.hue = float(4 + (double(r) - g) / d);
    return out;
}

PcDibSection::Rgb PcDibSection::HlsToColour(float hue, float saturation, float luminance)
{
    float red, green, blue;
    if (saturation == 0) {
        red = green = blue = luminance;
    } else {
        const float lo = luminance <= 0.5f ? float(double(luminance) * (1.0 - saturation))
                                           : float(luminance - double(saturation) * (1.0 - luminance));
        const float hi = float(2.0 * luminance - lo);
        const float spread = float(double(hi) - lo);
        const double h = hue;
        if (h < 0) {
            red = hi; green = lo; blue = float(lo - h * spread);
        } else if (h < 1) {
            red = hi; green = float(lo + h * spread); blue = lo;
        } else if (h < 2) {
            red = float(lo - (h - 2) * spread); green = hi; blue = lo;
        } else if (h < 3) {
            red = lo; green = hi; blue = float(lo + (h - 2) * spread);
        } else if (h < 4) {
            red = lo; green = float(lo - (h - 4) * spread); blue = hi;
        } else {
            red = float(lo + (h - 4) * spread); green = lo; blue = hi;
        }
    }
    return {toInteger(255.0 * red), toInteger(255.0 * green), toInteger(255.0 * blue)};
}

bool PcDibSection::recolour(const std::function<void(Hls&)>& change)
{
    if (m_pixels.isNull())
        return false;
    const PixelGrid g(m_pixels);
    // Column by column, each column bottom row first.
    for (qint64 x = 0; x <= qint64(Width() - 1) * 4; x += 4) {
        for (qint64 y = 0; y < Height(); ++y) {
            Hls hls = ColourToHls(g(x + 2, y), g(x + 1, y), g(x, y));
            change(hls);
            const Rgb rgb = HlsToColour(hls.hue, hls.saturation, hls.luminance);
            g(x, y) = toByte(qint64(rgb.blue));
            g(x + 1, y) = toByte(qint64(rgb.green));
            g(x + 2, y) = toByte(qint64(rgb.red));
        }
    }
    return true;
}

bool PcDibSection::ModifyHLS(double hue, double luminance, double saturation)
{
    return recolour([&](Hls& hls) {
        hls.hue = float(hls.hue * hue);
        hls.luminance = std::min(float(hls.luminance * luminance), 1.0f);
        hls.saturation = std::min(float(hls.saturation * saturation), 1.0f);
    });
}

bool PcDibSection::Lighten(int amount)
{
    const double factor = amount / 100.0 + 1;
    return recolour([&](Hls& hls) { hls.luminance = std::min(float(factor * hls.luminance), 1.0f); });
}

} // namespace orl
