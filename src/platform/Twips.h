#pragma once
#include <QtGlobal>

namespace orl {

// The windows are designed in twips, 15 to a pixel at 96 dpi. A size in
// twips becomes the nearest whole pixel (15 is odd: there are no ties).
constexpr int px(int twips) { return qRound(twips / 15.0); }

// The same with the fraction dropped: the entry window's widths that come out
// differently that way (a user's column width, a 1000-twip box) keep the size
// they have always had.
constexpr int pxDown(int twips) { return twips / 15; }

} // namespace orl
