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

} // namespace linecalc
} // namespace orl
