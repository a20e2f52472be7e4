#include "platform/text/NumberFormat.h"

#include "platform/text/VbNumber.h"

#include <charconv>
#include <system_error>
#include <string>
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

// The decimal digits of |value|: digits (no leading or trailing zeros; empty
// for 0) and pointPos, how many of them stand before the decimal point (may
// be negative or exceed the digit count). Shortest round-trip digits, or at
// most `significant` digits rounded from the binary value when given.
void decimalDigits(double value, int significant, std::string& digits, int& pointPos)
{
    char sci[64];
    const auto res = significant > 0
        ? std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, significant - 1)
        : std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
    const char* end = res.ptr;
    const char* e = sci;
    while (e < end && *e != 'e')
        ++e;
    digits.clear();
    for (const char* p = sci; p < e; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    int exponent = 0;
    std::from_chars(e + 1 + (e + 1 < end && e[1] == '+' ? 1 : 0), end, exponent);
    pointPos = exponent + 1;
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        pointPos = 1;
}

// The double a decimal text reads back as: 0 for a zero (never -0), the
// largest doubles cut to 15 digits too large, as a text read gives them.
double readBack(const char* begin, const char* end)
{
    double v = 0.0;
    if (std::from_chars(begin, end, v).ec == std::errc::result_out_of_range)
        v = *begin == '-' ? -HUGE_VAL : HUGE_VAL;
    return v == 0.0 ? 0.0 : v;
}

// Rounds the digits (as decimalDigits gives them) half away from zero at
// the given decimal; true when nothing but zeros is left.
bool roundDigits(std::string& digits, int& pointPos, int decimals)
{
    int n = int(digits.size());
    const int keep = pointPos + decimals;
    if (keep < 0) {
        n = 0;
    } else if (keep < n) {
        const bool up = digits[size_t(keep)] >= '5';
        n = keep;
        digits.resize(size_t(n));
        if (up) {
            int i = n - 1;
            while (i >= 0 && digits[size_t(i)] == '9')
                digits[size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++n;
                ++pointPos;
            }
        }
    }
    digits.resize(size_t(n));
    return digits.find_first_not_of('0') == std::string::npos;
}

// Rounds the digits half away from zero at the format's last decimal and
// lays them out as the format text asks (digits before and after the point).
QString layOut(bool negative, std::string digits, int pointPos, const FormatSpec& spec)
{
    const bool zero = roundDigits(digits, pointPos, spec.maxDec);
    int n = int(digits.size());
    if (zero) {
        n = 0;
        pointPos = 1;
    }

    auto digitAt = [&](int idx) { return (idx >= 0 && idx < n) ? digits[size_t(idx)] : '0'; };

    // Integer part without leading zeros, padded to the shown minimum, then
    // the shown decimals without the optional trailing zeros.
    std::string intPart;
    for (int idx = 0; idx < pointPos; ++idx) {
        const char d = digitAt(idx);
        if (intPart.empty() && d == '0')
            continue;
        intPart += d;
    }
    const int intLen = int(intPart.size());
    const int pad = std::max(0, spec.minInt - intLen);
    std::string frac;
    for (int j = 0; j < spec.maxDec; ++j)
        frac += digitAt(pointPos + j);
    while (int(frac.size()) > spec.minDec && frac.back() == '0')
        frac.pop_back();
    const int shownInt = intLen + pad;
    const bool bareZero = shownInt == 0 && frac.empty(); // "#" of 0.4: show "0"

    std::string out;
    if (negative && !zero)
        out += '-';
    const int total = bareZero ? 1 : shownInt;
    for (int i = 0; i < total; ++i) {
        if (spec.group && i > 0 && (total - i) % 3 == 0)
            out += ',';
        out += bareZero || i < pad ? '0' : intPart[size_t(i - pad)];
    }
    if (!frac.empty()) {
        out += '.';
        out += frac;
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// The formatter, rounding at the format's last decimal or at roundAt when
// that lies further (the zeros past the format's shown decimals dropped).
QString formatRounded(double value, const QString& format, int roundAt)
{
    if (!std::isfinite(value))
        return QString();
    if (format.trimmed().isEmpty())
        return formatStored(value);
    FormatSpec spec;
    if (!parseFormat(format, spec))
        parseFormat(QStringLiteral("#0.00"), spec);
    spec.maxDec = std::max(spec.maxDec, roundAt);

    // The shortest decimal text that reads back as the same double: rounding
    // works on these digits, so 1.005 rounds as the decimal 1.005 and not as
    // the binary 1.00499999999999989...
    std::string digits;
    int pointPos = 1;
    decimalDigits(value, 0, digits, pointPos);
    return layOut(value < 0, std::move(digits), pointPos, spec);
}

} // namespace

QString formatNumber(double value, const QString& format)
{
    return formatRounded(value, format, 0);
}

QString formatAtLeast(double value, const QString& format)
{
    return formatRounded(value, format, kHeldDecimals);
}

QString sheetFormatAtLeast(const QString& format)
{
    FormatSpec spec;
    if (format.trimmed().isEmpty())
        return QStringLiteral("General");
    if (!parseFormat(format, spec))
        return sheetFormatAtLeast(QStringLiteral("#0.00"));
    if (spec.minDec == 0)
        return QStringLiteral("General");
    const QString f = format.trimmed();
    const qsizetype point = f.indexOf(QLatin1Char('.'));
    return f.left(point + 1) + QString(spec.minDec, QLatin1Char('0'))
           + QString(std::max(0, std::max(spec.maxDec, kHeldDecimals) - spec.minDec), QLatin1Char('#'));
}

QString formatStored(double value)
{
    if (!std::isfinite(value))
        return QString();
    std::string digits;
    int pointPos = 1;
    decimalDigits(value, 15, digits, pointPos);
    FormatSpec spec;
    spec.minInt = 1;
    spec.minDec = 0;
    spec.maxDec = std::max(0, int(digits.size()) - pointPos);
    return layOut(value < 0, std::move(digits), pointPos, spec);
}

double storedNumber(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    // The 15 significant digits formatStored lays out, read back as they are.
    char text[32];
    const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    return readBack(text, res.ptr);
}

double roundedNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return 0.0;
    // The shortest decimal digits of the value, rounded as the formatter
    // rounds them, read back as "0.<digits>e<point>".
    std::string digits;
    int pointPos = 1;
    decimalDigits(value, 0, digits, pointPos);
    if (roundDigits(digits, pointPos, std::clamp(decimals, 0, 30)))
        return 0.0;
    std::string text = value < 0 ? "-0." : "0.";
    text += digits;
    text += 'e';
    text += std::to_string(pointPos);
    return readBack(text.data(), text.data() + text.size());
}

bool noteFigureFits(double value)
{
    if (!std::isfinite(value))
        return false;
    std::string digits;
    int pointPos = 1;
    decimalDigits(value, 0, digits, pointPos);
    // A value that rounds to zero has no integer digits.
    return roundDigits(digits, pointPos, 2) || pointPos <= kNoteIntegerDigits;
}

QString noteFigureTooLargeText(const QString& field)
{
    return QStringLiteral("%1的整数部分不能超过%2位").arg(field).arg(kNoteIntegerDigits);
}

bool storedAsTyped(const QString& text)
{
    if (!vbIsNumeric(text))
        return false;
    const std::optional<double> value = vbVal(text);
    if (!value || !std::isfinite(*value))
        return false;

    // The typed number as decimalDigits gives a value: its significant
    // digits and how many of them stand before the point. vbIsNumeric has
    // vouched for the form (blanks, a sign, digits with one point, an
    // optional exponent).
    const QString t = text.trimmed();
    std::string typed;
    int pointPos = 0;
    bool afterPoint = false;
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        ++i;
    for (; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c == u'.') {
            afterPoint = true;
        } else if (c >= u'0' && c <= u'9') {
            if (typed.empty() && c == u'0') { // a leading zero
                if (afterPoint)
                    --pointPos;
                continue;
            }
            typed += char(c);
            if (!afterPoint)
                ++pointPos;
        } else {
            break;
        }
    }
    while (!typed.empty() && typed.back() == '0')
        typed.pop_back();
    if (typed.empty()) {
        pointPos = 1; // zero, whatever its exponent
    } else if (i < t.size()) { // the exponent, in range: vbVal read it
        bool ok = false;
        const int exponent = t.mid(i + 1).toInt(&ok);
        if (!ok)
            return false;
        pointPos += exponent;
    }

    std::string stored;
    int storedPoint = 1;
    decimalDigits(*value, 15, stored, storedPoint);
    return typed == stored && pointPos == storedPoint;
}

} // namespace orl
