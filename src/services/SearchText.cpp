/*
 * Turns the text of a search box into a bracketed LIKE condition with bound values and attaches it
 * to a list's select.
 */
#include "services/SearchText.h"

namespace orl {

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // The begin < end test ends the scan on a text of blanks only: three blanks give begin = end =
    // 3 and an empty result.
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

BoundSql searchCondition(const QStringList& columns, const QString& boxText, EmptyText empty)
{
    if (empty == EmptyText::NoCondition && boxText.isEmpty())
        return {};
    const QString pattern = searchPattern(boxText);
    BoundSql q;
    QStringList terms;
    // Each term adds one placeholder and one value, so their counts stay equal. At least one
    // column is needed, as "()" is not valid SQL.
    for (const QString& c : columns) {
        terms << c + QStringLiteral(" LIKE ?");
        q.params << pattern;
    }
    q.sql = QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return q;
}

BoundSql whereSearch(const QString& select, const BoundSql& condition)
{
    // The select must not bring its own WHERE, since one is appended.
    if (condition.sql.isEmpty())
        return {select, condition.params};
    return {select + QStringLiteral(" WHERE ") + condition.sql, condition.params};
}

} // namespace orl
