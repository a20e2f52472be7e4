// The pixel algorithms of PcDibSection. Each works in place through a checked
// byte grid over the pixel memory, in a fixed order (rows outer, or columns
// outer where the loop says so) and writes each pixel as soon as it is
// computed: a step that fails (an overflow, an index out of range) stops
// there and leaves every pixel before it written, as the tests pin down.
#include "admin/PcDibSection.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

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

// One axis of the resample: position i of the target lies at scale * i in
// the source, held as a single.
struct Scale {
    Scale(int source, int target) : factor(float(double(source - 1) / target)) {}
    float at(qint64 i) const { return float(double(factor) * i); }
    qint64 whole(qint64 i) const { return wholePart(at(i)); }
    float factor;
};

// Whole part and fraction of each position along one axis.
struct Steps {
    Steps(Scale scale, int count) : whole(size_t(count)), part(size_t(count))
    {
        for (int i = 0; i < count; ++i) {
            const float at = scale.at(i);
            whole[size_t(i)] = wholePart(at);
            part[size_t(i)] = float(double(at) - whole[size_t(i)]);
        }
    }
    std::vector<qint64> whole;
    std::vector<float> part;
};

// Weighted means of bytes stay within 0..255, so where every index is known to
// be inside nothing can fail and the conversions need no range check.
template <typename From, typename To>
void interpolate(const From& from, const To& to, Scale xs, Scale ys, int tw, int th)
{
    constexpr bool checked = std::is_same_v<From, PixelGrid>;
    const auto integer = [](double v) {
        if constexpr (checked)
            return toInteger(v);
        else
            return qint32(roundHalfEven(v));
    };
    const Steps across(xs, tw);
    for (qint64 y = 0; y < th; ++y) {
        const float sy = ys.at(y);
        const qint64 yi = wholePart(sy);
        const double yf = float(double(sy) - yi);
        for (qint64 x = 0; x < tw; ++x) {
            const qint64 xi = across.whole[size_t(x)];
            const double xf = across.part[size_t(x)];
            for (int k = 0; k < 3; ++k) {
                const int p00 = from(4 * xi + k, yi);
                const int p01 = from(4 * xi + k, yi + 1);
                const int p10 = from(4 * (xi + 1) + k, yi);
                const int p11 = from(4 * (xi + 1) + k, yi + 1);
                // Vertical step first, each rounded, then the horizontal one.
                const qint32 v0 = integer((1.0 - yf) * p00 + yf * p01);
                const qint32 v1 = integer((1.0 - yf) * p10 + yf * p11);
                const qint32 value = integer((1.0 - xf) * v0 + xf * v1);
                to(4 * x + k, y) = uchar(std::clamp(value, 0, 255));
            }
        }
    }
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
    const auto mix = [&](qint64 s, uchar d) { return toByte(keep * d + double(s * a) / 255.0); };

    // When no index can leave a picture, no value can leave a byte and no
    // pixel is read after it was written, the order of the pixels shows in
    // nothing: the rows then go in memory order, through a table of the same
    // formula.
    const bool inside = byteWidth <= 0 || rows <= 0
                        || (byteWidth <= from.bytesPerLine() && rows <= from.rows() && left >= 0
                            && left + byteWidth <= to.bytesPerLine() && destTop >= 0
                            && destTop + rows <= to.rows());
    if (inside && &dst != &src && a >= 0 && a <= 255) {
        if (byteWidth <= 0 || rows <= 0)
            return true;
        std::vector<uchar> table(256 * 256);
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d)
                table[size_t(s) << 8 | size_t(d)] = mix(s, uchar(d));
        const RawPixelGrid f(from), t(to);
        for (qint64 y = 0; y < rows; ++y) {
            const uchar* s = &f(0, y);
            uchar* d = &t(left, y + destTop);
            for (qint64 x = 0; x < byteWidth; x += 4)
                for (int k = 0; k < 3; ++k)
                    d[x + k] = table[size_t(s[x + k]) << 8 | d[x + k]];
        }
        return true;
    }

    // Column by column, each column bottom row first.
    for (qint64 x = 0; x <= byteWidth - 4; x += 4) {
        for (qint64 y = 0; y < rows; ++y) {
            for (int k = 0; k < 3; ++k) {
                const qint64 s = from(x + k, y);
                uchar& d = to(x + left + k, y + destTop);
                d = mix(s, d);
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
    const Scale xs(Width(), tw);
    const Scale ys(Height(), th);
    // The positions grow with the index, so the last ones reach farthest: when
    // they stay inside, every index does and the checks can go.
    if (xs.whole(tw - 1) + 1 < Width() && ys.whole(th - 1) + 1 < Height())
        interpolate(RawPixelGrid(from), RawPixelGrid(to), xs, ys, tw, th);
    else
        interpolate(from, to, xs, ys, tw, th);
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
