#include "queries/QueryConditions.h"

#include "services/DateText.h"
#include "services/SearchText.h"
#include "services/StateStamps.h"

namespace orl {

namespace {

// Where the columns come from: the note header and its lines, or the
// statistics view that carries both.
struct Source {
    QString header;
    QString line;
    bool customerContains = false;
};

const Source kNotes{QStringLiteral("T_开单_主信息."), QStringLiteral("T_开单_明细."), false};
const Source kFilter{QStringLiteral("T_开单_主信息."), QStringLiteral("T_开单_明细."), true};
const Source kStats{QStringLiteral("DV_统计基表."), QStringLiteral("DV_统计基表."), false};

QString isoDay(const QString& typed)
{
    const QString d = normalisedDate(typed);
    return d.isEmpty() ? trimBlanks(typed) : d;
}

// The day after a typed date: the exclusive end of a "to" day, so a stored
// time on that day (23:59:59 included) is inside.
QString dayAfter(const QString& typed)
{
    const QDate d = dateOf(typed);
    return d.isValid() ? d.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : trimBlanks(typed);
}

class WhereText {
public:
    void add(const QString& column, const QString& op, const QString& typed)
    {
        addValue(column, op, typed, trimBlanks(typed));
    }
    void addValue(const QString& column, const QString& op, const QString& typed, const QString& value)
    {
        if (trimBlanks(typed).isEmpty())
            return;
        q.sql += QStringLiteral(" AND ") + column + QLatin1Char(' ') + op + QStringLiteral(" ?");
        q.params << value;
    }
    BoundSql q{QStringLiteral(" WHERE 1=1"), {}};
};

// One clause per filled condition, in the fixed order (单号 range first);
// the state clause follows.
WhereText conditionClauses(const QueryConditions& c, const Source& s)
{
    const QString& h = s.header;
    const QString& l = s.line;
    WhereText w;
    w.add(h + QStringLiteral("送货单号"), QStringLiteral(">="), c.danHaoFrom);
    w.add(h + QStringLiteral("送货单号"), QStringLiteral("<="), c.danHaoTo);
    if (s.customerContains)
        w.addValue(h + QStringLiteral("客户名称"), QStringLiteral("LIKE"), c.keHuMingCheng,
                   searchPattern(c.keHuMingCheng));
    else
        w.add(h + QStringLiteral("客户名称"), QStringLiteral("="), c.keHuMingCheng);
    w.add(l + QStringLiteral("产品名称"), QStringLiteral("="), c.chanPinMingCheng);
    w.add(l + QStringLiteral("规格"), QStringLiteral("="), c.guiGe);
    w.add(h + QStringLiteral("合同号码"), QStringLiteral("="), c.heTongHaoMa);
    w.add(h + QStringLiteral("付款方式"), QStringLiteral("="), c.fuKuanFangShi);
    w.add(h + QStringLiteral("业务员"), QStringLiteral("="), c.yeWuYuan);
    w.add(h + QStringLiteral("送货车号"), QStringLiteral("="), c.songHuoCheHao);
    w.addValue(h + QStringLiteral("送货日期"), QStringLiteral(">="), c.songHuoRiQiFrom, isoDay(c.songHuoRiQiFrom));
    w.addValue(h + QStringLiteral("送货日期"), QStringLiteral("<"), c.songHuoRiQiTo, dayAfter(c.songHuoRiQiTo));
    w.addValue(h + QStringLiteral("制单时间"), QStringLiteral(">="), c.zhiDanRiQiFrom, isoDay(c.zhiDanRiQiFrom));
    w.addValue(h + QStringLiteral("制单时间"), QStringLiteral("<"), c.zhiDanRiQiTo, dayAfter(c.zhiDanRiQiTo));
    w.add(h + QStringLiteral("制单人"), QStringLiteral("="), c.zhiDanRen);
    return w;
}

// The state from the 单据状态 list: the one chosen, or (the empty entry)
// every state but 已作废; a note without a state counts as not voided.
BoundSql buildWhere(const QueryConditions& c, const Source& s)
{
    WhereText w = conditionClauses(c, s);
    if (trimBlanks(c.danJuZhuangTai).isEmpty())
        w.addValue(QStringLiteral("ifnull(") + s.header + QStringLiteral("单据状态, '')"), QStringLiteral("<>"),
                   QStringLiteral("x"), zhuangtai::YiZuoFei);
    else
        w.add(s.header + QStringLiteral("单据状态"), QStringLiteral("="), c.danJuZhuangTai);
    return w.q;
}

// The states of the ticked boxes, one OR term each in box order. No box
// ticked selects no note (the window's checks ask for one first).
BoundSql buildWhereByChecks(const QueryConditions& c, const Source& s)
{
    WhereText w = conditionClauses(c, s);
    QStringList terms;
    for (const QString& state : c.checkedStates) {
        terms << s.header + QStringLiteral("单据状态 = ?");
        w.q.params << trimBlanks(state);
    }
    w.q.sql += terms.isEmpty() ? QStringLiteral(" AND 1=0")
                               : QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return w.q;
}

} // namespace

bool QueryConditions::hasLineCondition() const
{
    return !trimBlanks(chanPinMingCheng).isEmpty() || !trimBlanks(guiGe).isEmpty();
}

BoundSql where_statement(const QueryConditions& c)
{
    return buildWhere(c, kNotes);
}

BoundSql where_filter(const QueryConditions& c)
{
    return buildWhere(c, kFilter);
}

BoundSql filter_sql(const QueryConditions& c)
{
    const BoundSql where = where_filter(c);
    // The lines are joined only when a line condition asks for them; without
    // one the join keeps every note anyway.
    const QString from = c.hasLineCondition()
                             ? QStringLiteral(" FROM T_开单_主信息 LEFT JOIN T_开单_明细 ON "
                                              "T_开单_主信息.送货单号=T_开单_明细.送货单号")
                             : QStringLiteral(" FROM T_开单_主信息");
    return {QStringLiteral("SELECT 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单时间 AS 制单日期, 单据状态 "
                           "FROM T_开单_主信息 WHERE 送货单号 IN (SELECT T_开单_主信息.送货单号") +
                from + where.sql + QStringLiteral(") ORDER BY 序号 DESC"),
            where.params};
}

BoundSql where_stats(const QueryConditions& c)
{
    return buildWhere(c, kStats);
}

BoundSql where_by_checks(const QueryConditions& c)
{
    return buildWhereByChecks(c, kNotes);
}

BoundSql where_stats_by_checks(const QueryConditions& c)
{
    return buildWhereByChecks(c, kStats);
}

namespace {

// Found by the initials or a part of the name, as the master lists find
// them; the empty text lists every row, one without either value too. In
// table order (the order of the key), whichever index SQLite reads.
BoundSql lookupQuery(const QString& select, const QString& nameColumn, const QString& search, const QString& key)
{
    BoundSql q = whereSearch(select, searchCondition({QStringLiteral("拼音码"), nameColumn}, search,
                                                     EmptyText::NoCondition));
    q.sql += QStringLiteral(" ORDER BY ") + key;
    return q;
}

} // namespace

BoundSql lookupCustomersQuery(const QString& search)
{
    return lookupQuery(QStringLiteral("SELECT 客户名称, 编号 AS 客户编号 FROM DT_客户档案"), QStringLiteral("客户名称"),
                       search, QStringLiteral("编号"));
}

BoundSql lookupProductsQuery(const QString& search)
{
    return lookupQuery(QStringLiteral("SELECT 产品名称, 规格, 产品编号 FROM DT_产品档案"), QStringLiteral("产品名称"),
                       search, QStringLiteral("序号"));
}

QString lookupColumn(int box)
{
    switch (box) {
    case querybox::CustomerId:
        return QStringLiteral("客户编号");
    case querybox::CustomerName:
        return QStringLiteral("客户名称");
    case querybox::ProductId:
        return QStringLiteral("产品编号");
    case querybox::ProductName:
        return QStringLiteral("产品名称");
    default:
        return QString();
    }
}

DateRange datePreset(const QString& entry, const QDate& today)
{
    const auto iso = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate yearStart(today.year(), 1, 1);
    if (entry == QStringLiteral("本月"))
        return {iso(monthStart), iso(monthStart.addMonths(1).addDays(-1))};
    if (entry == QStringLiteral("上月")) {
        const QDate m = today.addMonths(-1);
        const QDate start(m.year(), m.month(), 1);
        return {iso(start), iso(start.addMonths(1).addDays(-1))};
    }
    if (entry == QStringLiteral("本年"))
        return {iso(yearStart), iso(yearStart.addYears(1).addDays(-1))};
    if (entry == QStringLiteral("去年"))
        return {iso(yearStart.addYears(-1)), iso(yearStart.addDays(-1))};
    if (entry == QStringLiteral("今天"))
        return {iso(today), iso(today)};
    if (entry == QStringLiteral("昨天"))
        return {iso(today.addDays(-1)), iso(today.addDays(-1))};
    return {};
}

std::optional<ConditionProblem> checkConditions(const QueryConditions& c, QueryMode mode, bool stateTicked)
{
    if (mode != QueryMode::Statistics && !stateTicked)
        return ConditionProblem{QStringLiteral("必须选择一种或多种单据状态！"), -1};
    if (mode == QueryMode::Statement) {
        if (trimBlanks(c.songHuoRiQiFrom).isEmpty())
            return ConditionProblem{QStringLiteral("请填写送货日期！"), querybox::DeliveredFrom};
        if (trimBlanks(c.songHuoRiQiTo).isEmpty())
            return ConditionProblem{QStringLiteral("请填写送货日期！"), querybox::DeliveredTo};
    }
    const QString* dates[] = {&c.songHuoRiQiFrom, &c.songHuoRiQiTo, &c.zhiDanRiQiFrom, &c.zhiDanRiQiTo};
    for (int i = 0; i < 4; ++i) {
        const QString v = trimBlanks(*dates[i]);
        if (!v.isEmpty() && !dateOf(v).isValid())
            return ConditionProblem{QStringLiteral("日期格式不正确！"), querybox::DeliveredFrom + i};
    }
    return std::nullopt;
}

} // namespace orl
