#include "entry/LineCalc.h"

#include "masterdata/ChanPinStore.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/VbNumber.h"
#include "services/TextServices.h"

#include <QLocale>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace orl::linecalc {

namespace {

QString cell(const GridRow& row, int column)
{
    return column < row.size() ? row.at(column) : QString();
}

// A sum of figures held exactly: digits × 10^exponent in 128 bits, which
// take any note's figures (at most 12 integer digits, each with the 17
// digits of a double at most) down to some 20 decimals.
class DecimalSum {
public:
    void add(double value)
    {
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
        if (p < r.ptr && p[1] == '+')
            ++p;
        int exponent = 0;
        std::from_chars(p + 1, r.ptr, exponent);
        exponent -= decimals;
        Wide term = negative ? -Wide(digits) : Wide(digits);
        // Both on the smaller exponent.
        if (exponent < m_exponent) {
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

    // The sum as a plain decimal text; the double sum's shortest text when a
    // figure lay beyond what the exact sum holds.
    QString text() const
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
            if (int(digits.size()) <= decimals)
                digits.insert(0, size_t(decimals - int(digits.size()) + 1), '0');
            digits.insert(digits.size() - size_t(decimals), 1, '.');
        }
        return (m_sum < 0 ? QStringLiteral("-") : QString()) + QString::fromLatin1(digits);
    }

private:
    using Wide = __int128;
    static bool scale(Wide& v, int tens)
    {
        for (int i = 0; i < tens; ++i)
            if (__builtin_mul_overflow(v, Wide(10), &v))
                return false;
        return true;
    }
    Wide m_sum = 0;
    int m_exponent = INT_MAX;
    bool m_exact = true;
    double m_plain = 0;
};

} // namespace

double value(const QString& text)
{
    return vbVal(plainFigure(text)).value_or(0.0);
}

QString amount(const QString& quantity, const QString& price, const QString& format)
{
    return formatNumber(value(quantity) * value(price), format);
}

Totals totals(const QList<GridRow>& rows)
{
    DecimalSum quantity;
    DecimalSum amount;
    for (const GridRow& r : rows) {
        const QString q = cell(r, col::ShuLiang);
        if (!q.isEmpty())
            quantity.add(value(q));
        const QString a = cell(r, col::JinE);
        if (!a.isEmpty())
            amount.add(value(a));
    }
    Totals t;
    t.quantityText = quantity.text();
    t.quantity = t.quantityText.toDouble();
    t.amount = amount.text().toDouble();
    return t;
}

NumberFault numberFault(const QString& text)
{
    if (!check_num(plainFigure(text).trimmed()))
        return NumberFault::NotANumber;
    if (!noteFigureFits(value(text)))
        return NumberFault::TooLarge;
    return NumberFault::None;
}

QString tooLargeText(const QString& column)
{
    return noteFigureTooLargeText(column);
}

std::optional<LineProblem> checkLine(const GridRow& row)
{
    const bool hasQty = !cell(row, col::ShuLiang).trimmed().isEmpty();
    const bool hasPrice = !cell(row, col::DanJia).trimmed().isEmpty();
    const bool hasAmount = !cell(row, col::JinE).trimmed().isEmpty();
    if (!cell(row, col::ChanPinMingCheng).isEmpty()) {
        if (!hasQty)
            return LineProblem{QStringLiteral("数量不能为空"), col::ShuLiang};
        if (!hasPrice)
            return LineProblem{QStringLiteral("单价不能为空"), col::DanJia};
        if (!hasAmount)
            return LineProblem{QStringLiteral("金额不能为空"), col::JinE};
    } else if (hasQty && hasPrice && hasAmount) {
        return LineProblem{QStringLiteral("产品名称不能为空"), col::ChanPinMingCheng};
    }
    // A number too large for the amount in capitals could never be saved.
    return tooLargeFigure(row);
}

std::optional<LineProblem> tooLargeFigure(const GridRow& row)
{
    for (const int column : {int(col::ShuLiang), int(col::DanJia), int(col::JinE)}) {
        if (numberFault(cell(row, column).trimmed()) == NumberFault::TooLarge)
            return LineProblem{tooLargeText(StagingStore::columnFor(column)), column};
    }
    return std::nullopt;
}

std::optional<QString> typedProblem(const GridRow& row, int rowNumber, int column, const QString& text,
                                    const QString& amountFormat)
{
    const QString name = StagingStore::columnFor(column);
    switch (numberFault(text)) {
    case NumberFault::NotANumber:
        return std::nullopt;
    case NumberFault::TooLarge:
        return tooLargeText(name) + QStringLiteral("，请重新输入");
    case NumberFault::None:
        break;
    }
    if (const auto why = priceProblem(name, plainFigure(text).trimmed()))
        return QStringLiteral("第%1行").arg(rowNumber) + *why;
    if (column != col::ShuLiang && column != col::DanJia)
        return std::nullopt;
    GridRow typed = row;
    while (typed.size() <= column)
        typed << QString();
    typed[column] = text;
    if (numberFault(amount(cell(typed, col::ShuLiang), cell(typed, col::DanJia), amountFormat))
        == NumberFault::TooLarge)
        return QStringLiteral("%1过大，%2，请重新输入").arg(name, tooLargeText(StagingStore::columnFor(col::JinE)));
    return std::nullopt;
}

} // namespace orl::linecalc
