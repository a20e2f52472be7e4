/*
 * Does the arithmetic and the checks for the lines of a note. Cells are texts, read through
 * linecell for calculation and judged by numberFault for size. typedProblem tests a single entry
 * against a copy of its row, while checkLine judges a whole line and ends with tooLargeFigure;
 * both name the column concerned.
 */
#include "entry/LineCalc.h"

#include "masterdata/ChanPinStore.h"
#include "platform/text/DecimalSum.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/VbNumber.h"

namespace orl::linecalc {

namespace {

// A row may be shorter than the column list; the absent cells read as empty.
QString cell(const GridRow& row, int column)
{
    return column < row.size() ? row.at(column) : QString();
}

} // namespace

// The product is formed first and formatted afterwards: 3 times 2.5 gives 7.5, which then takes
// the shape set by format.
QString amount(const QString& quantity, const QString& price, const QString& format)
{
    return formatNumber(linecell::value(quantity) * linecell::value(price), format);
}

Totals totals(const QList<GridRow>& rows)
{
    DecimalSum quantity;
    DecimalSum amount;
    for (const GridRow& r : rows) {
        const QString q = cell(r, col::ShuLiang);
        if (!q.isEmpty())
            quantity.add(linecell::value(q));
        const QString a = cell(r, col::JinE);
        if (!a.isEmpty())
            amount.add(linecell::value(a));
    }
    Totals t;
    t.quantityText = quantity.text();
    // Taken from the text so that the number and the shown total agree.
    t.quantity = t.quantityText.toDouble();
    t.amount = amount.value();
    return t;
}

std::optional<LineProblem> checkLine(const GridRow& row)
{
    const bool hasQty = !cell(row, col::ShuLiang).trimmed().isEmpty();
    const bool hasPrice = !cell(row, col::DanJia).trimmed().isEmpty();
    const bool hasAmount = !cell(row, col::JinE).trimmed().isEmpty();
    // A line with a name needs all three figures, and the first one lacking is reported. Without a
    // name only a line with all three is refused, so a lone quantity passes this step.
    if (!cell(row, col::ChanPinMingCheng).isEmpty()) {
        if (!hasQty)
            return LineProblem{QStringLiteral("数量不能为空"), col::ShuLiang};
        if (!hasPrice)
            return LineProblem{QStringLiteral("单价不能为空"), col::DanJia};
        if (!hasAmount)
            return LineProblem{QStringLiteral("金额不能为空"), col::JinE};
    } else if (hasQty && hasPrice && hasAmount) {
        return LineProblem{QStringLiteral("产品名称不能为空"), col::ChanPinMingCheng};
    }
    // A number too large for the amount in capitals could never be saved.
    return tooLargeFigure(row);
}

std::optional<LineProblem> tooLargeFigure(const GridRow& row)
{
    // The order decides which column is named when several figures are too large.
    for (const int column : {int(col::ShuLiang), int(col::DanJia), int(col::JinE)}) {
        if (linecell::numberFault(cell(row, column).trimmed()) == linecell::NumberFault::TooLarge)
            return LineProblem{noteFigureTooLargeText(linecell::columnName(column)), column};
    }
    return std::nullopt;
}

std::optional<QString> typedProblem(const GridRow& row, int rowNumber, int column, const QString& text,
                                    const QString& amountFormat)
{
    const QString name = linecell::columnName(column);
    switch (linecell::numberFault(text)) {
    case linecell::NumberFault::NotANumber:
        // Text that is no number is not reported by this function.
        return std::nullopt;
    case linecell::NumberFault::TooLarge:
        return noteFigureTooLargeText(name) + QStringLiteral("，请重新输入");
    case linecell::NumberFault::None:
        break;
    }
    if (const auto why = priceProblem(name, plainFigure(text).trimmed()))
        return QStringLiteral("第%1行").arg(rowNumber) + *why;
    // Only quantity and price enter into the amount, so other columns need no trial calculation.
    if (column != col::ShuLiang && column != col::DanJia)
        return std::nullopt;
    // The trial uses a copy, filled up with empty cells as far as the typed column, so the
    // caller's row stays untouched.
    GridRow typed = row;
    while (typed.size() <= column)
        typed << QString();
    typed[column] = text;
    // Two figures that are each acceptable can still multiply to an amount that is too large.
    if (linecell::numberFault(amount(cell(typed, col::ShuLiang), cell(typed, col::DanJia), amountFormat))
        == linecell::NumberFault::TooLarge)
        return QStringLiteral("%1过大，%2，请重新输入")
            .arg(name, noteFigureTooLargeText(linecell::columnName(col::JinE)));
    return std::nullopt;
}

} // namespace orl::linecalc
