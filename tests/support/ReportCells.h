#pragma once
#include "platform/report/ReportLayout.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

// Checks of a laid-out report as the paper shows it: the PDF's text layer
// keeps a clipped figure whole, so these judge the drawn geometry and the
// rendered page instead.
namespace orl::test {

// Width (mm) of a placed text drawn with the font it is placed with, as a
// 600 dpi PDF page draws it; of its longest line when it has several or
// wraps at its words.
double drawnWidth(const report::PlacedItem& item);
// Width (mm) a placed text has: its cell less the padding on both sides.
double roomOf(const report::PlacedItem& item);

// What of the laid report does not show whole, one line each: an item named
// in figures whose drawn text is wider than its room, and any other text
// wider than its room that is not laid from its left edge (its start would
// be cut). Empty when everything shows whole.
QString notWhole(const report::LaidReport& laid, const QStringList& figures);

// The ink of a rectangle (mm from the sheet's corner) of a PDF page as
// pdftoppm renders it: the first and last pixel column with ink and the
// number of runs of columns with ink (separate glyphs), at dpi dots per
// inch. Nothing when pdftoppm failed.
struct Ink {
    int first = -1;
    int last = -1;
    int runs = 0;
    int width = 0;      // of the rectangle, pixels
};
std::optional<Ink> inkOf(const QString& pdf, int page, const QRectF& mm, int dpi = 600);
// The same of a picture (dark pixels are ink).
Ink inkOf(const QImage& image);
bool havePdfToPpm();

} // namespace orl::test
