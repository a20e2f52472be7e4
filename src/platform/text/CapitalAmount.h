#pragma once
#include <QString>

namespace orl {

// An amount in Chinese capital numerals (大写金额), every unit written with
// its digit, zeros included: 100 -> "壹佰零拾零元 零角零分".
// ok is set false (and an empty text returned) when the amount's absolute
// value exceeds the 12-digit limit.
QString capitalAmount(double amount, bool* ok = nullptr);

} // namespace orl
