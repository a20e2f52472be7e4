#include "entry/LineCalc.h"

#include "platform/text/NumberFormat.h"
#include "platform/text/VbNumber.h"
#include "services/DaXie.h"
#include "services/TextServices.h"

namespace orl::linecalc {

namespace {

QString cell(const GridRow& row, int column)
{
    return column < row.size() ? row.at(column) : QString();
}

} // namespace

double value(const QString& text)
{
    return vbVal(text).value_or(0.0);
}

QString amount(const QString& quantity, const QString& price, const QString& format)
{
    return formatNumber(value(quantity) * value(price), format);
}

Totals totals(const QList<GridRow>& rows)
{
    Totals t;
    for (const GridRow& r : rows) {
        const QString q = cell(r, col::ShuLiang);
        if (!q.isEmpty())
            t.quantity += value(q);
        const QString a = cell(r, col::JinE);
        if (!a.isEmpty())
            t.amount += value(a);
    }
    return t;
}

NumberFault numberFault(const QString& text)
{
    if (!check_num(text))
        return NumberFault::NotANumber;
    // The capitals service sets the limit; its refusal is never a value.
    if (getDaXie(value(text)) == daXieTooLongText())
        return NumberFault::TooLarge;
    return NumberFault::None;
}

QString tooLargeText(const QString& column)
{
    return QStringLiteral("%1的整数部分不能超过12位").arg(column);
}

std::optional<LineProblem> checkLine(const GridRow& row)
{
    const bool hasQty = !cell(row, col::ShuLiang).trimmed().isEmpty();
    const bool hasPrice = !cell(row, col::DanJia).trimmed().isEmpty();
    const bool hasAmount = !cell(row, col::JinE).trimmed().isEmpty();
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
    for (const auto& [column, name] : {std::pair{int(col::ShuLiang), QStringLiteral("数量")},
                                       std::pair{int(col::DanJia), QStringLiteral("单价")},
                                       std::pair{int(col::JinE), QStringLiteral("金额")}}) {
        if (numberFault(cell(row, column).trimmed()) == NumberFault::TooLarge)
            return LineProblem{tooLargeText(name), column};
    }
    return std::nullopt;
}

} // namespace orl::linecalc
