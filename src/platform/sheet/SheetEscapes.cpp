/*
 * Turns "_xHHHH_" escapes into characters and shields text that already looks like one; both
 * directions share one recognizer, so decoding undoes exactly what protection inserted.
 */
#include "platform/sheet/SheetEscapes.h"

namespace orl {

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The code of an escape "_xHHHH_" at i, or -1.
int escapeAt(const QString& t, qsizetype i)
{
    // The length test comes first and keeps every at() below in range.
    if (i + 7 > t.size() || t.at(i) != QLatin1Char('_') || t.at(i + 1) != QLatin1Char('x') ||
        t.at(i + 6) != QLatin1Char('_'))
        return -1;
    int code = 0;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        const int h = hexValue(t.at(k));
        if (h < 0)
            return -1;
        code = code * 16 + h;
    }
    return code;
}

} // namespace

QString decodeSheetEscapes(const QString& text)
{
    qsizetype i = text.indexOf(QLatin1String("_x"));
    if (i < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (; i >= 0 && i < text.size(); i = text.indexOf(QLatin1String("_x"), i)) {
        const int code = escapeAt(text, i);
        if (code < 0) {
            ++i;
            continue;
        }
        out.append(QStringView(text).mid(from, i - from));
        // Four hex digits never exceed 0xFFFF, one UTF-16 unit.
        out.append(QChar(char16_t(code)));
        // Skips the closing underscore too, so output is not decoded again: "_x005F_x000D_" yields
        // "_x000D_", not a CR.
        i += 7;
        from = i;
    }
    out.append(QStringView(text).mid(from));
    return out;
}

QString protectSheetEscapes(const QString& text)
{
    qsizetype i = text.indexOf(QLatin1String("_x"));
    if (i < 0)
        return text;
    QString out;
    qsizetype from = 0;
    // Steps by one because neighbours can share an underscore: in "_x0041_x0042_" both need
    // protection.
    for (; i >= 0; i = text.indexOf(QLatin1String("_x"), i + 1)) {
        if (escapeAt(text, i) < 0)
            continue;
        out.append(QStringView(text).mid(from, i - from));
        // Lacks its closing underscore: the original one, copied next, supplies it.
        out.append(QLatin1String("_x005F"));
        from = i;
    }
    out.append(QStringView(text).mid(from));
    return out;
}

} // namespace orl
