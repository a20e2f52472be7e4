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

} // namespace orl
