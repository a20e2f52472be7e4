#pragma once
#include <QString>

namespace orl {

// The one number formatter. format is one of the system's format texts
// ("#0", "#0.00", "#,##0.000", ...): digit placeholders 0 and #, an optional
// decimal point and optional "," grouping. Rounds half away from zero on the
// decimal value (1.005 -> "1.01"), never prints "-0.00". A format it cannot
// read falls back to "#0.00".
QString formatNumber(double value, const QString& format);

} // namespace orl
