#pragma once
#include <QString>

namespace orl {

// The one number formatter. format is one of the system's format texts
// ("#0", "#0.00", "#,##0.000", ...): digit placeholders 0 and #, an optional
// decimal point and optional "," grouping. Rounds half away from zero on the
// decimal value (1.005 -> "1.01"), never prints "-0.00". An empty format (or
// one of blanks) shows the value as stored (formatStored); any other format
// it cannot read falls back to "#0.00".
QString formatNumber(double value, const QString& format);

// The formatter for 数量 and 单价, whose format's decimals are a minimum: a
// value never shows fewer decimals than it holds (a delivered 12.5 is not
// printed 13). It shows its shortest decimal text up to kHeldDecimals
// decimals (rounded as formatNumber rounds beyond that), padded to the
// format's decimals: 12.5 under "#0" -> "12.5", 13 under "#0.00" -> "13.00",
// 0.335 under "#0.00" -> "0.335". An empty format shows the value as stored.
QString formatAtLeast(double value, const QString& format);
constexpr int kHeldDecimals = 6;
// The spreadsheet number format that shows a cell as formatAtLeast does:
// "#0.00" -> "#0.00####"; a format without shown decimals ("#0") ->
// "General", which shows 13 as "13" and 12.5 as "12.5" (a "0.######" would
// end 13 with a bare point).
QString sheetFormatAtLeast(const QString& format);

// A number as stored, the way a list shows a value nobody formatted: the
// shortest decimal text that reads back as the same double, cut to 15
// significant digits so that binary noise does not show (0.1 + 0.2 -> "0.3",
// 5.7345 -> "5.7345"), without exponent, without trailing zeros, never "-0".
QString formatStored(double value);

// The numbers those texts read back as, without building the text (a list
// of hundreds of thousands of sums): storedNumber(v) is
// formatStored(v).toDouble(), roundedNumber(v, 4) is
// formatNumber(v, "#0.0000").toDouble(); a value that is not finite gives 0.
double storedNumber(double value);
double roundedNumber(double value, int decimals);

// The largest figure a delivery note holds: at most kNoteIntegerDigits
// integer digits once rounded to fen (half away from zero), either sign;
// what the amount in capitals can write. A note's quantities, prices and
// amounts keep to it, and so does every price that becomes a line's price.
constexpr int kNoteIntegerDigits = 12;
// Whether a value keeps to that limit (a value that is not finite does not).
bool noteFigureFits(double value);
// The refusal for a figure past it, naming the field:
// "单价的整数部分不能超过12位".
QString noteFigureTooLargeText(const QString& field);

// Whether a number typed as text is stored as typed: the double it reads as,
// shown as a stored number is shown (formatStored), is the same decimal
// number. " 5", "+3.50", "1e2" and "-0" are; a text with more significant
// digits than a double keeps ("0.1000000000000000055511151231257827",
// "1234567890.123456"), one that underflows ("1e-400") and one that is no
// number (vbIsNumeric) are not.
bool storedAsTyped(const QString& text);

} // namespace orl
