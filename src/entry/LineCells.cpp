/*
 * Maps grid columns to the table columns that keep them and reads the numbers in their cells. The
 * figure functions all start from plainFigure, so the check, the value and the shown text work on
 * the same plain form. The column lists are built once, on first use.
 */
#include "entry/LineCells.h"

#include "platform/text/NumberFormat.h"
#include "platform/text/VbNumber.h"
#include "services/TextServices.h"

namespace orl::linecell {

QString columnName(int c)
{
    // Indexed by the col constants, so the order must follow that enum; the empty entries stand at
    // RowNo and XuHao.
    static const char* const names[col::Count] = {
        "",       "产品编号", "产品名称", "规格",      "单位",      "数量",      "单价",
        "金额",   "备注",     "",         "成本价",    "产品类别",  "折扣",      "颜色",
        "备用字段1", "备用字段2", "备用字段3", "备用字段4", "备用字段5", "备用字段6", "备用字段7"};
    return c >= 0 && c < col::Count ? QString::fromUtf8(names[c]) : QString();
}

bool isNumber(int c)
{
    return c == col::ShuLiang || c == col::DanJia || c == col::JinE || c == col::ChengBenJia;
}

const QList<int>& keptColumns()
{
    static const QList<int> columns = [] {
        QList<int> out;
        for (int c = col::ChanPinBianHao; c <= col::BeiYong7; ++c)
            if (c != col::XuHao)
                out << c;
        return out;
    }();
    return columns;
}

const QStringList& keptColumnNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (int c : keptColumns())
            out << columnName(c);
        return out;
    }();
    return names;
}

double value(const QString& text)
{
    return vbVal(plainFigure(text)).value_or(0.0);
}

NumberFault numberFault(const QString& text)
{
    // Form is tested before size, because value() would read "12kg" as 12.
    if (!check_num(plainFigure(text).trimmed()))
        return NumberFault::NotANumber;
    if (!noteFigureFits(value(text)))
        return NumberFault::TooLarge;
    return NumberFault::None;
}

QString shownFigure(const QString& text)
{
    return numberFault(text) == NumberFault::None ? plainFigure(text).trimmed() : text;
}

} // namespace orl::linecell
