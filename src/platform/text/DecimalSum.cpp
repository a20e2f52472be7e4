/*
 * Adds doubles as scaled decimal integers: the running total is m_sum times ten to the power
 * m_exponent, and add brings total and term to the smaller of their exponents before adding. A
 * plain double sum runs alongside. Once a term is not finite or a step overflows 128 bits, m_exact
 * stays false and text, and through it value, gives the plain sum from then on.
 */
#include "platform/text/DecimalSum.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

namespace orl {

void DecimalSum::add(double value)
{
    // Summed before the early returns, so the fallback also covers figures added after exactness
    // is lost.
    m_plain += value;
    if (value == 0 || !m_exact)
        return;
    if (!std::isfinite(value)) {
        m_exact = false;
        return;
    }
    // The shortest digits that read back as the value: "d.ddde±x".
    char text[40];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    qint64 digits = 0;
    int decimals = 0;
    bool afterPoint = false;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        digits = digits * 10 + (*p - '0');
        if (afterPoint)
            ++decimals;
    }
    // from_chars takes a minus but no plus. 12.5 arrives as "1.25e+01": digits 125, exponent 1 - 2
    // = -1.
    if (p < r.ptr && p[1] == '+')
        ++p;
    int exponent = 0;
    std::from_chars(p + 1, r.ptr, exponent);
    exponent -= decimals;
    Wide term = negative ? -Wide(digits) : Wide(digits);
    // Both on the smaller exponent.
    if (exponent < m_exponent) {
        // A zero total needs no scaling, and testing it first keeps the initial INT_MAX out of the
        // subtraction, which would overflow for a negative exponent.
        if (m_sum != 0 && !scale(m_sum, m_exponent - exponent)) {
            m_exact = false;
            return;
        }
        m_exponent = exponent;
    } else if (!scale(term, exponent - m_exponent)) {
        m_exact = false;
        return;
    }
    if (__builtin_add_overflow(m_sum, term, &m_sum))
        m_exact = false;
}

QString DecimalSum::text() const
{
    if (!m_exact)
        return QString::number(m_plain, 'g', QLocale::FloatingPointShortest);
    if (m_sum == 0)
        return QStringLiteral("0");
    Wide v = m_sum < 0 ? -m_sum : m_sum;
    std::string digits;
    while (v > 0) {
        digits.insert(digits.begin(), char('0' + int(v % 10)));
        v /= 10;
    }
    int exponent = m_exponent;
    while (exponent < 0 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (exponent >= 0) {
        digits.append(size_t(exponent), '0');
    } else {
        const int decimals = -exponent;
        // Makes sure a digit stands before the point: "5" at exponent -2 becomes "005", then
        // "0.05".
        if (int(digits.size()) <= decimals)
            digits.insert(0, size_t(decimals - int(digits.size()) + 1), '0');
        digits.insert(digits.size() - size_t(decimals), 1, '.');
    }
    return (m_sum < 0 ? QStringLiteral("-") : QString()) + QString::fromLatin1(digits);
}

bool DecimalSum::scale(Wide& v, int tens)
{
    for (int i = 0; i < tens; ++i)
        if (__builtin_mul_overflow(v, Wide(10), &v))
            return false;
    return true;
}

} // namespace orl
