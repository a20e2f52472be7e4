/*
 * Checks, formats and cuts the texts that operators type or that arrive as bytes. The number
 * functions build on the lenient and strict readers of the platform's text library, and the
 * cleaning functions share cut_null. Nothing here keeps state between calls.
 */
#include "services/TextServices.h"

#include "platform/text/Gbk.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/VbNumber.h"

namespace orl {

bool check_num(const QString& text)
{
    const qsizetype minus = text.indexOf(QLatin1Char('-'));
    // Only an index above 0 is refused: "5-3" gives 1 and fails, while "-5" gives 0 and goes on to
    // the numeric test.
    if (minus > 0)
        return false;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma > 0)
        return false;
    return vbIsNumeric(text);
}

QString format_val(const QString& text, const QString& format)
{
    const std::optional<double> v = vbVal(text);
    if (!v)
        return QString();
    return formatNumber(*v, format);
}

QString format_val_at_least(const QString& text, const QString& format)
{
    const std::optional<double> v = vbVal(text);
    if (!v)
        return QString();
    return formatAtLeast(*v, format);
}

QString cut_null(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

QString clean_input(QString& text)
{
    text.remove(QStringLiteral("\r\n"));
    text = cut_null(text);
    // Trimming comes last, so spaces uncovered by the earlier steps go too: "ab \r\n" becomes "ab
    // " and then "ab".
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    if (b > 0 || e < text.size())
        text = text.mid(b, e - b);
    return text;
}

QString clean_input(const QString& text)
{
    QString copy = text;
    // The copy is not const, so this picks the overload that edits its argument and does not call
    // itself.
    return clean_input(copy);
}

QString getMidStr(const QString& text, const QString& startMarker, const QString& endMarker,
                  bool* ok)
{
    // 1-based positions as the markers' first occurrences give them.
    const qsizetype a = startMarker.isEmpty() ? 1 : text.indexOf(startMarker) + 1;
    // For "a[bc]d" with "[" and "]": a = 2, start = 3, end = 5, count = 2, and mid(2, 2) gives
    // "bc". An absent start marker gives a = 0, but it has at least one character, so start - 1 is
    // never negative.
    const qsizetype start = a + startMarker.size();
    const qsizetype end = endMarker.isEmpty() ? 1 : text.indexOf(endMarker) + 1;
    const qsizetype count = end - start;
    if (end == 0 || count < 0) {
        if (ok)
            *ok = false;
        return QString();
    }
    if (ok)
        *ok = true;
    return text.mid(start - 1, count);
}

QString Utf8ToStr(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    return QString::fromUtf8(bytes);
}

QString BytesToStr(const QByteArray& bytes)
{
    return fromGbk(bytes);
}

} // namespace orl
