/*
 * Reads numbers from typed or stored text, each reader with its own strictness. The lenient and
 * the strict reader both copy the characters they accept into a plain ASCII string and leave the
 * conversion to std::from_chars, which ignores the locale; the locale reader goes through QLocale
 * instead. readDecimal() is shared by the first two, so both judge overflow and underflow alike.
 * Nothing is kept between calls.
 */
#include "platform/text/VbNumber.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

namespace orl {

namespace {

bool isValBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// Reads a decimal number text (sign, digits, point, exponent) with from_chars.
// Out of range: an overflow gives nullopt, an underflow 0.
std::optional<double> readDecimal(const std::string& s)
{
    if (s.empty())
        return 0.0;
    const char* b = s.data();
    const char* e = b + s.size();
    bool negative = false;
    // from_chars accepts no leading plus, so the sign is taken off here and put back on the
    // result. The magnitude scan below also counts on starting at a digit or point.
    if (*b == '-' || *b == '+') {
        negative = *b == '-';
        ++b;
    }
    double v = 0;
    const auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return 0.0;
    if (r.ec == std::errc::result_out_of_range) {
        // Decide overflow against underflow from the decimal magnitude: the
        // count of significant integer digits, or minus the zeros that follow
        // the point before the first significant digit.
        long long mag = 0, zerosAfterPoint = 0;
        bool seenPoint = false, found = false;
        const char* p = b;
        for (; p < e && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') { seenPoint = true; continue; }
            if (!seenPoint) {
                if (found || *p != '0') { found = true; ++mag; }
            } else if (!found) {
                if (*p == '0') ++zerosAfterPoint;
                else { found = true; mag = -zerosAfterPoint; }
            }
        }
        long long exp10 = 0;
        if (p < e) {
            ++p;
            bool expNeg = false;
            if (p < e && (*p == '+' || *p == '-')) { expNeg = *p == '-'; ++p; }
            for (; p < e; ++p) {
                exp10 = exp10 * 10 + (*p - '0');
                // Far beyond the range of a double the exact exponent no longer matters, and
                // stopping here keeps a long run of digits from overflowing exp10.
                if (exp10 > 100000) break;
            }
            if (expNeg) exp10 = -exp10;
        }
        // "1e400" has mag 1 and exp10 400, and 401 is above 0: overflow. "0.001e-400" has mag -2,
        // and -402 means underflow, which reads as a zero that keeps its sign.
        if (found && mag + exp10 > 0)
            return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    return negative ? -v : v;
}

} // namespace

std::optional<double> vbVal(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skip = [&] { while (i < n && isValBlank(text.at(i).unicode())) ++i; };
    auto peek = [&]() -> char16_t { return i < n ? text.at(i).unicode() : u'\0'; };

    skip();
    if (peek() == u'&') {
        ++i;
        skip();
        const char16_t kind = peek();
        int base = 0;
        if (kind == u'H' || kind == u'h') base = 16;
        else if (kind == u'O' || kind == u'o') base = 8;
        if (base == 0)
            return 0.0;
        ++i;
        unsigned long long v = 0;
        for (;;) {
            skip();
            const char16_t c = peek();
            int d = -1;
            if (c >= u'0' && c <= u'9') d = c - u'0';
            else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
            else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
            if (d < 0 || d >= base)
                break;
            // v is at most 0xFFFFFFFF before this step, so the product fits 64 bits and the test
            // below sees the true value. "&H" with no digit after it leaves v at 0.
            v = v * base + d;
            if (v > 0xFFFFFFFFull)
                return std::nullopt;
            ++i;
        }
        // The value decides the width, not the number of digits typed: "&H8000" and "&H00008000"
        // both give -32768, while "&H10000" gives 65536.
        if (v <= 0xFFFF)
            return double(static_cast<qint16>(static_cast<quint16>(v)));
        return double(static_cast<qint32>(static_cast<quint32>(v)));
    }

    std::string s;
    const char16_t sign = peek();
    if (sign == u'-' || sign == u'+') {
        s.push_back(char(sign));
        ++i;
    }
    bool digits = false, point = false;
    for (;;) {
        // Blanks are skipped between digits too, so "1 234" reads as 1234. A second point ends the
        // number: "1.2.3" gives 1.2.
        skip();
        const char16_t c = peek();
        if (c >= u'0' && c <= u'9') {
            s.push_back(char(c));
            digits = true;
            ++i;
        } else if (c == u'.' && !point) {
            s.push_back('.');
            point = true;
            ++i;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    // Exponent: E or D, optional sign, at least one digit; otherwise the
    // number ends before the letter.
    const char16_t c = peek();
    if (c == u'e' || c == u'E' || c == u'd' || c == u'D') {
        const qsizetype save = i;
        // from_chars knows only E, so a D is written as "e": "2D3" becomes "2e3". The exponent is
        // gathered apart and joined only once it has a digit, so "12e" or "12e+" reads as 12.
        std::string ex = "e";
        ++i;
        skip();
        if (peek() == u'-' || peek() == u'+') {
            ex.push_back(char(peek()));
            ++i;
        }
        bool expDigits = false;
        for (;;) {
            skip();
            const char16_t d = peek();
            if (d < u'0' || d > u'9')
                break;
            ex.push_back(char(d));
            expDigits = true;
            ++i;
        }
        if (expDigits)
            s += ex;
        else
            i = save;
    }
    if (s.back() == '.')
        s.pop_back();
    return readDecimal(s);
}

bool vbIsNumeric(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype b = 0, e = n;
    // Unlike in vbVal(), a line feed is no blank here, and blanks are dropped at the ends only. A
    // blank between digits fails the test.
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (b < e && blank(text.at(b).unicode())) ++b;
    while (e > b && blank(text.at(e - 1).unicode())) --e;
    if (b == e)
        return false;
    std::string s;
    qsizetype i = b;
    auto at = [&](qsizetype k) -> char16_t { return k < e ? text.at(k).unicode() : u'\0'; };
    if (at(i) == u'+' || at(i) == u'-')
        s.push_back(char(at(i++)));
    bool digits = false, point = false;
    for (; i < e; ++i) {
        const char16_t c = at(i);
        if (c >= u'0' && c <= u'9') { s.push_back(char(c)); digits = true; }
        else if (c == u'.' && !point) { s.push_back('.'); point = true; }
        else break;
    }
    if (!digits)
        return false;
    if (i < e && (at(i) == u'e' || at(i) == u'E')) {
        s.push_back('e');
        ++i;
        if (at(i) == u'+' || at(i) == u'-')
            s.push_back(char(at(i++)));
        bool expDigits = false;
        for (; i < e && at(i) >= u'0' && at(i) <= u'9'; ++i) {
            s.push_back(char(at(i)));
            expDigits = true;
        }
        if (!expDigits)
            return false;
    }
    // The whole text must be used up: "5-3" stops at the minus and "1,000" at the comma. The
    // exponent letter D is not accepted either and ends here.
    if (i != e)
        return false;
    const char* p = s.data();
    if (*p == '+') ++p;
    double v = 0;
    const auto r = std::from_chars(p, s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return readDecimal(s).has_value(); // overflow fails, underflow reads as 0
    return r.ec == std::errc() && std::isfinite(v);
}

QString plainFigure(const QString& text)
{
    // Works on a copy and replaces one character by one, so length and positions stay the same:
    // "－１２．５" becomes "-12.5". A full-width comma or D is left as it is.
    QString out = text;
    for (QChar& ch : out) {
        const char16_t u = ch.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)       // ０..９
            ch = QChar(char16_t(u'0' + (u - 0xFF10)));
        else if (u == 0xFF0E || u == 0x3002)  // ． and the ideographic full stop 。
            ch = QChar(u'.');
        else if (u == 0xFF0B)                 // ＋
            ch = QChar(u'+');
        else if (u == 0xFF0D || u == 0x2212)  // － and the minus sign
            ch = QChar(u'-');
        else if (u == 0xFF25 || u == 0xFF45)  // Ｅ ｅ
            ch = QChar(u == 0xFF25 ? u'E' : u'e');
        else if (u != u' ' && u != u'\t' && u != u'\n' && ch.isSpace())
            ch = QChar(u' ');
    }
    return out;
}

bool isNumberValue(const QVariant& v)
{
    // The stored type decides, not the content: a string "12" is no number here, and neither is a
    // bool.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

std::optional<double> localeNumber(const QString& text)
{
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    // An infinite or NaN result is turned down even when the conversion itself reports success.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace orl
