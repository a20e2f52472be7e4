#include "services/SearchText.h"

namespace orl {

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString searchPattern(const QString& boxText)
{
    return QLatin1Char('%') + trimBlanks(boxText) + QLatin1Char('%');
}

BoundSql searchCondition(const QStringList& columns, const QString& boxText)
{
    const QString pattern = searchPattern(boxText);
    BoundSql q;
    QStringList terms;
    for (const QString& c : columns) {
        terms << c + QStringLiteral(" LIKE ?");
        q.params << pattern;
    }
    q.sql = QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return q;
}

} // namespace orl
