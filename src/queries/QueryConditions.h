#pragma once
#include "platform/db/BoundSql.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace orl {

// What the query-condition window holds, one member per condition box, as
// typed. Blanks around a value are dropped; an empty value adds nothing.
struct QueryConditions {
    QString danHaoFrom, danHaoTo;           // 单号 from / to (text range)
    QString keHuBianHao;                    // filled by the customer picker; narrows nothing
    QString keHuMingCheng;                  // 客户名称
    QString chanPinBianHao;                 // filled by the product picker; narrows nothing
    QString chanPinMingCheng;               // 产品名称 (a line condition)
    QString guiGe;                          // 规格 (a line condition)
    QString heTongHaoMa;                    // 合同号码
    QString fuKuanFangShi;                  // 付款方式
    QString yeWuYuan;                       // 业务员
    QString songHuoCheHao;                  // 送货车号
    QString songHuoRiQiFrom, songHuoRiQiTo; // 送货日期 from / to
    QString zhiDanRiQiFrom, zhiDanRiQiTo;   // 制单日期 from / to (compared by the day of 制单时间)
    QString zhiDanRen;                      // 制单人
    QString danJuZhuangTai;                 // one state, or empty: every state but 已作废
    QStringList checkedStates;              // the states of the ticked tick boxes, in box order

    // True when 产品名称 or 规格 is given.
    bool hasLineCondition() const;
};

// The WHERE text over the note header joined with its lines (the statement):
// " WHERE 1=1", then one " AND ..." clause per filled condition in a fixed
// order (单号 range first, the state last), every value bound. Names and
// texts match exactly; dates are compared as ISO text, from the day's start
// up to the end of the "to" day.
BoundSql where_statement(const QueryConditions& c);
// As where_statement, but 客户名称 matches every name that contains the text
// (% and _ keep their wildcard meaning).
BoundSql where_filter(const QueryConditions& c);
// The note list's SELECT (its eight columns, newest first) of every note
// that meets where_filter through itself or one of its lines, each note once.
BoundSql filter_sql(const QueryConditions& c);
// The same conditions over DV_统计基表 (the statistics), names matched exactly.
BoundSql where_stats(const QueryConditions& c);
// As where_statement and where_stats, but the state clause comes from the
// tick boxes instead of the 单据状态 list: " AND (单据状态 = ? OR ...)", one
// term per ticked state in box order. There is no box for 已作废, so these
// never select voided notes; with no box ticked they select no note.
BoundSql where_by_checks(const QueryConditions& c);
BoundSql where_stats_by_checks(const QueryConditions& c);

// What the query window's lookup grid (Grid1) lists, in table order (by
// 编号 / 序号). Without a search text every customer (客户名称, 客户编号 =
// its 编号) or product (产品名称, 规格, 产品编号); with one (blanks around
// it dropped), those whose 拼音码 or name contains it - the text bound
// between two '%', where % and _ keep their LIKE meaning.
BoundSql lookupCustomersQuery(const QString& search);
BoundSql lookupProductsQuery(const QString& search);
// The column of the lookup grid's row that a double-click writes into the
// box it was opened for (客户编号, 客户名称, 产品编号 or 产品名称); empty
// for any other box.
QString lookupColumn(int box);

// The two dates a preset entry ("本月", "上月", "本年", "去年", "今天",
// "昨天") puts into its boxes for the day today, as "yyyy-MM-dd"; the empty
// entry (and any unknown text) gives two empty texts.
struct DateRange {
    QString from, to;
    bool operator==(const DateRange&) const = default;
};
DateRange datePreset(const QString& entry, const QDate& today);

// Indices of the query window's (ChaXunTJ) text boxes, in the order the
// conditions above are listed.
namespace querybox {
enum : int {
    NumberFrom = 0,    // 单号 (from)
    NumberTo = 1,      // 单号 (至)
    CustomerId = 2,    // 客户编号 (hidden, filled by the customer picker)
    CustomerName = 3,  // 客户名称
    ProductId = 4,     // 产品编号 (hidden, filled by the product picker)
    ProductName = 5,   // 产品名称
    Spec = 6,          // 规格
    Contract = 7,      // 合同号码
    DeliveredFrom = 8, // 送货日期 (from)
    DeliveredTo = 9,   // 送货日期 (至)
    CreatedFrom = 10,  // 制单日期 (from)
    CreatedTo = 11,    // 制单日期 (至)
    Creator = 12,      // 制单人
    Count = 13
};
} // namespace querybox

// A refused set of conditions: the message and the condition box to focus
// (the index of the window's text boxes; -1 when none).
struct ConditionProblem {
    QString message;
    int box = -1;
};
enum class QueryMode { Filter, Statement, Statistics };
// The checks before conditions are used. stateTicked: at least one of the
// state tick boxes is ticked (the statistics do not look at them). The
// statement needs both 送货日期; every filled date must read as a date in
// every mode, since a date that cannot be read would select wrong notes.
std::optional<ConditionProblem> checkConditions(const QueryConditions& c, QueryMode mode, bool stateTicked);

} // namespace orl
