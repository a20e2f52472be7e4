#include "platform/text/CapitalAmount.h"

#include "platform/text/NumberFormat.h"

#include <cmath>

namespace orl {

QString capitalAmount(double amount, bool* ok)
{
    if (ok)
        *ok = false;
    if (!noteFigureFits(amount))
        return QString();

    // The amount rounded to fen (half away from zero) as a decimal text; a
    // rounded zero never carries a sign.
    QString text = formatNumber(amount, QStringLiteral("0.00"));
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return QString();
    text.remove(point, 1);

    static const QString digitChars = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");

    QString out;
    out.reserve(text.size() * 2 + 2);
    if (negative)
        out.append(QStringLiteral("负"));
    const qsizetype n = text.size();
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype place = n - 1 - k; // 0 = 分, 1 = 角, 2 = 元, ...
        out.append(digitChars.at(text.at(k).unicode() - u'0'));
        out.append(units.at(place));
        if (place == 2)
            out.append(QLatin1Char(' '));
    }
    if (ok)
        *ok = true;
    return out;
}

} // namespace orl
