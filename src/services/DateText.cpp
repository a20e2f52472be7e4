/*
 * Parses a typed date with one pattern; normalisedDate formats what dateOf returns, so both accept
 * the same texts.
 */
#include "services/DateText.h"

#include <QRegularExpression>

namespace orl {

QDate dateOf(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QDate();
    // The pattern admits 2023-02-30; QDate makes it invalid and normalisedDate then gives the
    // empty text.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString normalisedDate(const QString& text)
{
    const QDate d = dateOf(text);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace orl
