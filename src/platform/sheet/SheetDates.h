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

// An ISO 8601 date or time of an .xlsx cell of type "d" in the same texts;
// empty when it is none.
QString sheetIsoDateText(QStringView iso);

} // namespace orl
