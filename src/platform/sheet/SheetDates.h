#pragma once
#include <QString>
#include <QVariant>

namespace orl {

// What a cell's number format shows of its number: the number, a date
// (with or without a time), a time of day alone, or an elapsed time
// ("[h]:mm:ss", hours past 24).
enum class SheetFormatKind { Number, Date, Time, Elapsed };

// A built-in format id (the ones that differ by language as a Chinese
// spreadsheet program shows them), or a format code by its parts outside
// quotes and brackets: a year, a day or a Chinese weekday ("aaa", "aaaa") is
// a date, hours or seconds without
// them a time ("m" then minutes), "m" alone a month. A code is read in one
// pass, in time linear in its length whatever its brackets (a "]" that
// closes nothing is a character like any other).
SheetFormatKind builtInFormatKind(int id);
SheetFormatKind formatCodeKind(const QString& code);

// A serial as the reader gives it in that kind of format, to the nearest
// second: a date "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"; a time of day
// "HH:mm:ss", never past 23:59:59 and never a date; an elapsed time in
// hours "HH:mm:ss" ("36:00:00"). The 1900 date system has no day 0
// ("1900-01-00"): there a date format's value below one day reads as the
// time of day it holds (0 "00:00:00", 0.5208333 "12:30:00", 0.99999884
// "23:59:59"). In the 1904 system day 0 is 1904-01-01 and reads as a date
// like any other ("1904-01-01 12:30:00"). A negative number, or one past
// 9999-12-31 (the last day a spreadsheet program shows), stays the number.
QVariant sheetDateValue(double serial, bool date1904, SheetFormatKind kind = SheetFormatKind::Date);

// An ISO 8601 value of an .xlsx cell of type "d" in the same texts: a
// calendar date, a date and time or a time of day alone, extended or basic,
// "T" or a blank between date and time. Fractions of a second are dropped
// (the time a clock shows) and a zone offset is dropped with the time kept
// as written. Empty when the text is none of these.
QString sheetIsoDateText(QStringView iso);

} // namespace orl
