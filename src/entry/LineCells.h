#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace orl {

// The columns of the entry grid MS1 (0 row number ... 20 备用字段7).
namespace col {
enum : int {
    RowNo = 0,
    ChanPinBianHao = 1, // 产品编号
    ChanPinMingCheng = 2, // 产品名称
    GuiGe = 3,          // 规格
    DanWei = 4,         // 单位
    ShuLiang = 5,       // 数量
    DanJia = 6,         // 单价
    JinE = 7,           // 金额
    BeiZhu = 8,         // 备注
    XuHao = 9,          // 序号: the line key, never shown
    ChengBenJia = 10,   // 成本价
    ChanPinLeiBie = 11, // 产品类别
    ZheKou = 12,        // 折扣
    YanSe = 13,         // 颜色
    BeiYong1 = 14,      // 备用字段1 .. 备用字段7 = 14 .. 20
    BeiYong7 = 20,
    Count = 21
};
} // namespace col

// One grid row: the cell texts by grid column (missing cells read as "").
using GridRow = QStringList;

// What a cell of a line is: the column it is kept in and the rule for its
// number. The grid's arithmetic (linecalc), staging and the save all read
// cells by these, so none of them needs another to know a cell.
namespace linecell {

// The column of the line tables (T_开单_明细 and its staging copy) that grid
// column gridColumn is kept in; "" for 0 (row number), 9 (序号, kept by its
// own name) and columns outside the grid.
QString columnName(int gridColumn);

// The columns kept as numbers: 数量, 单价, 金额 and 成本价.
bool isNumber(int gridColumn);

// The grid columns a line keeps in the line tables under columnName (序号 is
// kept by its own name), in grid order, and those table columns in the same
// order: the column lists of the staging and the save.
const QList<int>& keptColumns();
const QStringList& keptColumnNames();

// The leading number of a cell's text ("12.5kg" -> 12.5), full-width digits
// and Unicode blanks read as their plain forms (plainFigure); an empty,
// non-numeric or unreadably large text counts as 0.
double value(const QString& text);

// The one rule for a number of a line (数量, 单价, 金额, 成本价), shared by the
// editor, the row check, staging and the save, so that what is staged is
// what the save accepts: a number by check_num whose amount in capitals can
// be written (at most 12 integer digits once rounded to fen; the message for
// TooLarge is noteFigureTooLargeText). The text is
// read as plainFigure gives it, blanks at both ends ignored: "　12" (an
// ideographic space) and "１２３" are the numbers 12 and 123.
enum class NumberFault { None, NotANumber, TooLarge };
NumberFault numberFault(const QString& text);

// What a number cell shows once its edit ends: the figure it holds, in its
// plain form without blanks around it ("１２３" -> "123", "　12" -> "12"),
// otherwise as typed ("12.50", "1e3"). A text that is no number, or one too
// large, stays as it is.
QString shownFigure(const QString& text);

} // namespace linecell
} // namespace orl
