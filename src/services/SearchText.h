#pragma once
#include <QString>

namespace orl {

// Removes ASCII blanks at both ends only (line breaks and tabs stay).
QString trimBlanks(const QString& text);

// The LIKE value a search box hands to its list query: the box text with
// blanks at both ends removed, between two '%', so it is found anywhere.
// The value is always bound: a quote is an ordinary character, while % and _
// keep their LIKE meaning (any run, any one character), as users of the
// lists know them. The empty text gives '%%', which matches every non-empty
// value and no NULL.
QString searchPattern(const QString& boxText);

} // namespace orl
