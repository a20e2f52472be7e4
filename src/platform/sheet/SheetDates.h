#pragma once
#include <QString>
#include <QVariant>

namespace orl {

// Number formats that show a date or a time: a built-in format id, or a
// format code with date or time parts outside quotes and brackets.
bool isBuiltInDateFormat(int id);
bool isDateFormatCode(const QString& code);

// A date serial as the reader gives it: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss"
// or "HH:mm:ss"; a number out of the date range stays the number.
QVariant sheetDateValue(double serial, bool date1904);

// An ISO 8601 value of an .xlsx cell of type "d" in the same texts: a
// calendar date, a date and time or a time of day alone, extended or basic,
// "T" or a blank between date and time. Fractions of a second are dropped
// (the time a clock shows) and a zone offset is dropped with the time kept
// as written. Empty when the text is none of these.
QString sheetIsoDateText(QStringView iso);

} // namespace orl
