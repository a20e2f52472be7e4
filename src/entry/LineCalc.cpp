#include "entry/LineCalc.h"

#include "platform/text/NumberFormat.h"
#include "platform/text/VbNumber.h"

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
        return std::nullopt;
    }
    if (hasQty && hasPrice && hasAmount)
        return LineProblem{QStringLiteral("产品名称不能为空"), col::ChanPinMingCheng};
    return std::nullopt;
}

} // namespace orl::linecalc
