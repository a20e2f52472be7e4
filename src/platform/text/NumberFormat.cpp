#include "platform/text/NumberFormat.h"

#include <charconv>
#include <algorithm>
#include <cmath>

namespace orl {

namespace {

struct FormatSpec {
    int minInt = 1;     // integer digits always shown ("0" placeholders)
    bool group = false; // "," anywhere in the integer part: thousands separators
    int minDec = 2;     // decimals always shown
    int maxDec = 2;     // decimals shown at most (the rounding place)
};

// Reads a format text made only of "0", "#", "," and at most one ".";
// false for anything else.
bool parseFormat(const QString& format, FormatSpec& spec)
{
    const QString f = format.trimmed();
    if (f.isEmpty())
        return false;
    FormatSpec s;
    s.minInt = 0;
    s.minDec = 0;
    s.maxDec = 0;
    bool afterPoint = false;
    int placeholders = 0;
    for (const QChar c : f) {
        const char16_t u = c.unicode();
        if (u == u'.') {
            if (afterPoint)
                return false;
            afterPoint = true;
        } else if (u == u'0' || u == u'#') {
            ++placeholders;
            if (afterPoint) {
                ++s.maxDec;
                if (u == u'0')
                    s.minDec = s.maxDec; // every place up to the last "0" is shown
            } else if (u == u'0') {
                ++s.minInt;
            }
        } else if (u == u',' && !afterPoint) {
            s.group = true;
        } else {
            return false;
        }
    }
    if (placeholders == 0 || s.maxDec > 30 || s.minInt > 30)
        return false;
    spec = s;
    return true;
}

} // namespace

QString formatNumber(double value, const QString& format)
{
    if (!std::isfinite(value))
        return QString();
    FormatSpec spec;
    if (!parseFormat(format, spec))
        parseFormat(QStringLiteral("#0.00"), spec);

    // The shortest decimal text that reads back as the same double: rounding
    // works on these digits, so 1.005 rounds as the decimal 1.005 and not as
    // the binary 1.00499999999999989...
    char sci[40];
    const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
    const char* end = res.ptr;
    const char* e = sci;
    while (e < end && *e != 'e')
        ++e;

    // digits: the significant digits; pointPos: how many of them stand before
    // the decimal point (may be negative or exceed the digit count).
    char digits[400];
    int n = 0;
    for (const char* p = sci; p < e; ++p)
        if (*p >= '0' && *p <= '9')
            digits[n++] = *p;
    int exponent = 0;
    std::from_chars(e + 1 + (e + 1 < end && e[1] == '+' ? 1 : 0), end, exponent);
    int pointPos = exponent + 1;
    while (n > 0 && digits[n - 1] == '0')
        --n;
    if (n == 0)
        pointPos = 1;

    // Round half away from zero at the last shown decimal.
    const int keep = pointPos + spec.maxDec;
    if (keep < 0) {
        n = 0;
    } else if (keep < n) {
        const bool up = digits[keep] >= '5';
        n = keep;
        if (up) {
            int i = n - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                for (int j = n; j > 0; --j)
                    digits[j] = digits[j - 1];
                digits[0] = '1';
                ++n;
                ++pointPos;
            }
        }
    }
    bool zero = true;
    for (int i = 0; i < n; ++i)
        if (digits[i] != '0')
            zero = false;
    if (zero) {
        n = 0;
        pointPos = 1;
    }

    auto digitAt = [&](int idx) { return (idx >= 0 && idx < n) ? digits[idx] : '0'; };

    // Integer part without leading zeros (at most 309 digits), padded to the
    // shown minimum, then the shown decimals without the optional trailing zeros.
    char intPart[340];
    int intLen = 0;
    for (int idx = 0; idx < pointPos; ++idx) {
        const char d = digitAt(idx);
        if (intLen == 0 && d == '0')
            continue;
        intPart[intLen++] = d;
    }
    const int pad = std::max(0, spec.minInt - intLen);
    char frac[32];
    int fracLen = 0;
    for (int j = 0; j < spec.maxDec; ++j)
        frac[fracLen++] = digitAt(pointPos + j);
    while (fracLen > spec.minDec && frac[fracLen - 1] == '0')
        --fracLen;
    const int shownInt = intLen + pad;
    const bool bareZero = shownInt == 0 && fracLen == 0; // "#" of 0.4: show "0"

    char out[512];
    int o = 0;
    if (value < 0 && !zero)
        out[o++] = '-';
    const int total = bareZero ? 1 : shownInt;
    for (int i = 0; i < total; ++i) {
        if (spec.group && i > 0 && (total - i) % 3 == 0)
            out[o++] = ',';
        out[o++] = bareZero || i < pad ? '0' : intPart[i - pad];
    }
    if (fracLen > 0) {
        out[o++] = '.';
        for (int j = 0; j < fracLen; ++j)
            out[o++] = frac[j];
    }
    return QString::fromLatin1(out, o);
}

} // namespace orl
