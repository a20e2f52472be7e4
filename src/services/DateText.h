#pragma once
#include <QDate>
#include <QString>

namespace orl {

// "yyyy-MM-dd" of a typed date (yyyy-mm-dd, yyyy-m-d or yyyy/m/d, blanks
// around allowed); the empty text when the text is no such date.
QString normalisedDate(const QString& text);

// The date of such a text; invalid when it is none.
QDate dateOf(const QString& text);

} // namespace orl
