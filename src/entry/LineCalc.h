#pragma once
#include "entry/LineCells.h"

#include <QList>
#include <QString>
#include <optional>

namespace orl {

// The arithmetic and checks of the entry grid's lines, without a window.
namespace linecalc {

// 金额 of a line: quantity × unit price (each read with linecell::value) in format.
QString amount(const QString& quantity, const QString& price, const QString& format);

// Sums of 数量 and 金额 over the line rows. A cell counts when it is not empty
// (blanks included, as the grid holds them). Each figure counts as the
// decimal number it shows (its shortest text that reads back as the value
// stored), and the sums are exact decimal sums: 0.1 + 0.2 is 0.3 and
// 1234.56789012345 + 0.000000000000001 is 1234.567890123451, so a header
// that stores a sum holds the sum of its lines, not binary noise or a sum
// cut to 15 digits.
struct Totals {
    double quantity = 0;
    double amount = 0;
    QString quantityText; // the exact sum as a plain decimal text ("0" for none)
};
Totals totals(const QList<GridRow>& rows);

// Why a line row may not be left: the message and the column the cursor
// goes back to. nullopt when the row may be left. A row with a product name
// (blanks count as a name) needs 数量, 单价 and 金额; a row without one that
// has all three needs the name.
struct LineProblem {
    QString message;
    int column = 0;
};
std::optional<LineProblem> checkLine(const GridRow& row);

// The first of a line's 数量, 单价 and 金额 that is TooLarge, with the
// message and the column; nullopt when none is.
std::optional<LineProblem> tooLargeFigure(const GridRow& row);

// Why text typed into a number column of line row rowNumber (数量, 单价,
// 金额, 成本价) is refused before it reaches the cell: the number is
// TooLarge; it has more significant digits than the stored number keeps
// (15: the product dialog's rule and message, naming the row, the column and
// the value, so the line stores what was typed and the header's sums are the
// sums of what the lines show); or, typed into 数量 or 单价, the line's amount
// in amountFormat (the other factor taken from the row) would be TooLarge.
// nullopt otherwise, also for a text that is no number (the editor's other
// message).
std::optional<QString> typedProblem(const GridRow& row, int rowNumber, int column, const QString& text,
                                    const QString& amountFormat);

} // namespace linecalc
} // namespace orl
