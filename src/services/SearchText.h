#pragma once
#include "platform/db/BoundSql.h"

#include <QString>
#include <QStringList>

namespace orl {

// Removes ASCII blanks at both ends only (line breaks and tabs stay).
QString trimBlanks(const QString& text);

// The LIKE value a search box hands to its list query: the box text with
// blanks at both ends removed, between two '%', so it is found anywhere.
// The value is always bound: a quote is an ordinary character, while % and _
// keep their LIKE meaning (any run, any one character), as users of the
// lists know them. The empty text gives '%%', which matches every value,
// the empty text included, and no NULL.
QString searchPattern(const QString& boxText);

// The condition of a search box over columns, bracketed so that it can be
// joined with AND: "(c1 LIKE ? OR c2 LIKE ? ...)" with the box text's
// searchPattern bound once per column. A row is found when one of the
// columns contains the text (letters without regard to case, as LIKE
// compares them), so {"拼音码", "客户名称"} finds a customer by the initials or
// a part of the name. The empty text finds every row where one of the
// columns is not NULL. Column names are the caller's, never typed text.
// A list that shows every row before anything is typed passes
// EmptyText::NoCondition: the empty text (as given, before blanks are
// removed) then gives no condition at all (an empty sql), and rows whose
// searched columns are all NULL stay listed; a text of blanks still searches.
enum class EmptyText { MatchesNonNull, NoCondition };
BoundSql searchCondition(const QStringList& columns, const QString& boxText,
                         EmptyText empty = EmptyText::MatchesNonNull);

// select, followed by " WHERE " and the condition when there is one.
BoundSql whereSearch(const QString& select, const BoundSql& condition);

} // namespace orl
