#pragma once
#include <QString>
#include <QVariant>
#include <optional>

namespace orl {

// The system's lenient number reader (Val): blanks, tabs and line
// feeds are skipped wherever they stand, "." is the only decimal point, an
// optional sign and exponent (E or D) are read, "&H"/"&O" read hexadecimal or
// octal (a value that fits 16 or 32 bits reads as that signed integer, so
// "&HFFFF" is -1), and reading stops at the first character that cannot
// continue the number. A text without a leading number reads as 0
// ("12.5kg" -> 12.5, "abc" -> 0). nullopt when the number is too large for a
// double (or a hex/octal number exceeds 32 bits).
std::optional<double> vbVal(const QString& text);

// The strict numeric test: optional blanks at both ends, an optional sign,
// digits with at most one decimal point, an optional exponent; the value must
// be finite. The empty text, "nan", "inf", "1,000" and "5-3" are not numeric.
bool vbIsNumeric(const QString& text);

// The locale's number conversion (the program's QLocale): blanks at both
// ends, a sign, the locale's digit grouping and decimal separator, an
// exponent ("1,000", " 12.5 ", "1e3"). nullopt when the text is no such
// number or the value is not finite.
std::optional<double> localeNumber(const QString& text);

// A figure as typed through any input method: full-width digits, point,
// signs and E (what a Chinese input method types in full-width mode) become
// their plain forms, and every Unicode blank (ideographic space, no-break
// space, ...) becomes a plain blank. Nothing else changes, so the result
// still goes through the strict or lenient reader as before.
QString plainFigure(const QString& text);

// Whether a value read from the database is held as a number (integer or
// floating point), not as text.
bool isNumberValue(const QVariant& v);

} // namespace orl
