#pragma once
#include <QtGlobal>

namespace orl {

// The windows are designed in twips, 15 to a pixel at 96 dpi. A size in
// twips becomes the nearest whole pixel (15 is odd: there are no ties).
constexpr int px(int twips) { return qRound(twips / 15.0); }

} // namespace orl
