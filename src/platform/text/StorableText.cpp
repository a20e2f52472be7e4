/*
 * Finds text that has no faithful UTF-8 form and works out which column it was bound for, so that
 * a refusal can name the place. The public functions keep no state and do not call each other; a
 * caller combines them. The column search scans a blanked copy of the SQL and cuts the name from
 * the original at the same positions. It is a light scan and no parser: a form it does not
 * recognise gives an empty name, for which the message has a general wording.
 */
#include "platform/text/StorableText.h"

#include <QList>

namespace orl {

bool hasLoneSurrogate(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        // A high half directly followed by a low half is one valid character, and the extra step
        // passes over its second half. Every other surrogate stands alone: a high half at the very
        // end, the first of two highs in a row, or a low half with no high before it.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

QString unstorableTextMessage(const QString& field)
{
    const QString place = field.isEmpty() ? QStringLiteral("输入的文字") : QStringLiteral("“%1”").arg(field);
    return QStringLiteral("%1中有无法原样保存的字符（不成对的代理字符），没有保存，请删除该字符后再试").arg(place);
}

bool isStoringStatement(const QString& statement)
{
    const QStringView s = QStringView(statement).trimmed();
    for (const char* verb : {"INSERT", "UPDATE", "REPLACE"})
        if (s.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    return false;
}

namespace {

// The statement with quoted texts and names blanked out (same length), so
// that a "?", "(" or "," inside them is not taken for SQL.
QString blanked(const QString& sql)
{
    QString out = sql;
    QChar quote;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (!quote.isNull()) {
            // The quote signs themselves stay, so the name walk in placeholderColumn() still meets
            // them. A doubled quote closes and reopens the text: 'it''s' becomes '__''_'.
            if (c == quote)
                quote = QChar();
            else
                out[i] = QLatin1Char('_');
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        }
    }
    return out;
}

QString unquoted(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2
        && ((name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"'))
            || (name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']'))
            || (name.front() == QLatin1Char('`') && name.back() == QLatin1Char('`'))))
        return name.mid(1, name.size() - 2);
    return name;
}

// The items of the parenthesised list that opens at open, split at its own
// commas; false when it does not close.
bool listItems(const QString& plain, qsizetype open, QList<std::pair<qsizetype, qsizetype>>* items, qsizetype* close)
{
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0) {
                items->append({start, i});
                *close = i;
                return true;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            // Only a comma at depth 1 splits, so "(?, max(?, 1))" gives two items. The bounds are
            // half-open and leave out the comma or bracket.
            items->append({start, i});
            start = i + 1;
        }
    }
    return false;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('"') || c == QLatin1Char(']')
           || c == QLatin1Char('[') || c == QLatin1Char('`');
}

} // namespace

QString placeholderColumn(const QString& statement, int index)
{
    const QString plain = blanked(statement);
    qsizetype at = -1;
    for (int k = 0; k <= index; ++k) {
        at = plain.indexOf(QLatin1Char('?'), at + 1);
        if (at < 0)
            return {};
    }
    const QStringView head = QStringView(plain).trimmed();
    if (head.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("REPLACE"), Qt::CaseInsensitive)) {
        const qsizetype values = plain.indexOf(QLatin1String("VALUES"), 0, Qt::CaseInsensitive);
        const qsizetype open = plain.indexOf(QLatin1Char('('));
        // Without a column list the first bracket comes after VALUES, as in "INSERT INTO t VALUES
        // (?)", and no name can be given.
        if (values < 0 || open < 0 || open > values)
            return {};
        QList<std::pair<qsizetype, qsizetype>> columns, items;
        qsizetype close = 0;
        if (!listItems(plain, open, &columns, &close))
            return {};
        const qsizetype valuesOpen = plain.indexOf(QLatin1Char('('), values);
        if (valuesOpen < 0 || !listItems(plain, valuesOpen, &items, &close))
            return {};
        // Columns and values pair by position in their lists, not by the placeholder's index: in
        // "INSERT INTO t (a, b) VALUES (1, ?)" index 0 lies in the second item and gives b.
        for (qsizetype i = 0; i < items.size() && i < columns.size(); ++i)
            if (items.at(i).first <= at && at < items.at(i).second)
                return unquoted(statement.mid(columns.at(i).first, columns.at(i).second - columns.at(i).first));
        return {};
    }
    // "name = ?": the name before the sign.
    qsizetype i = at - 1;
    while (i >= 0 && plain.at(i).isSpace())
        --i;
    if (i < 0 || plain.at(i) != QLatin1Char('='))
        return {};
    --i;
    while (i >= 0 && plain.at(i).isSpace())
        --i;
    // For "t.a = ?" the walk stops at the point and gives a; for "a >= ?" it stops at once on ">"
    // and the name is empty.
    const qsizetype end = i + 1;
    // Names are blanked inside their quotes: walk over the original's.
    while (i >= 0 && (isNameChar(plain.at(i)) || plain.at(i) == QLatin1Char('_')))
        --i;
    return unquoted(statement.mid(i + 1, end - i - 1));
}

} // namespace orl
