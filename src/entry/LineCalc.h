#pragma once
#include "entry/StagingStore.h"

#include <QList>
#include <QString>
#include <optional>

namespace orl {

// The arithmetic and checks of the entry grid's lines, without a window.
namespace linecalc {

// The leading number of a cell's text ("12.5kg" -> 12.5); an empty,
// non-numeric or unreadably large text counts as 0.
double value(const QString& text);

// 金额 of a line: quantity × unit price (each read with value()) in format.
QString amount(const QString& quantity, const QString& price, const QString& format);

// Sums of 数量 and 金额 over the line rows. A cell counts when it is not empty
// (blanks included, as the grid holds them). Summed in double precision, so a
// line of 1000000.01 totals 1000000.01.
struct Totals {
    double quantity = 0;
    double amount = 0;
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

// The one rule for a number of a line (数量, 单价, 金额, 成本价), shared by the
// editor, the row check, staging and the save, so that what is staged is
// what the save accepts: a number by check_num whose amount in capitals can
// be written (at most 12 integer digits once rounded to fen).
enum class NumberFault { None, NotANumber, TooLarge };
NumberFault numberFault(const QString& text);

// The message for a number refused as TooLarge, naming its column
// ("数量", "单价", "金额").
QString tooLargeText(const QString& column);

// The first of a line's 数量, 单价 and 金额 that is TooLarge, with the
// message and the column; nullopt when none is.
std::optional<LineProblem> tooLargeFigure(const GridRow& row);

// Why text typed into a number column of the line (数量, 单价, 金额, 成本价)
// is refused before it reaches the cell: the number is TooLarge, or, typed
// into 数量 or 单价, the line's amount in amountFormat (the other factor
// taken from the row) would be. The message names the column typed into.
// nullopt otherwise, also for a text that is no number (the editor's other
// message).
std::optional<QString> typedTooLarge(const GridRow& row, int column, const QString& text,
                                     const QString& amountFormat);

} // namespace linecalc
} // namespace orl
