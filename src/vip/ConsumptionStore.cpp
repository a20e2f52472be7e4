/*
 * Builds the queries, writes and upload call for consumption records. A record is added with a
 * number made from operator, date and counter, is listed as pending while its ZhuangTai is 0, goes
 * out through uploadCall, and is then marked 1 by markSent. The list functions only return SQL
 * with its parameters; the caller runs them. The column aliases chosen in pendingList are the keys
 * that uploadCall looks up, so the two must change together.
 */
#include "vip/ConsumptionStore.h"

#include "platform/text/NumberFormat.h"
#include "platform/text/VbNumber.h"
#include "services/MainModule.h"
#include "services/SearchText.h"

#include <cmath>

namespace orl::vip {

namespace {

// The largest currency amount (a 64-bit count of ten-thousandths): readAmount
// refuses a larger 金额, which the head office's money column cannot hold.
constexpr double kCurrencyLimit = 922337203685477.0;

const QString kMembers = QStringLiteral(
    "SELECT 客户.Kid as 编号, 客户.XingMing as 姓名, 客户.XingBie as 性别, 客户.DianHua as 电话, "
    "客户.Yid as 业务员编号, 客户.JiFen as 目前积分 FROM 客户");
const QString kItems =
    QStringLiteral("SELECT 消费项目表.XiangMuId as 编号, 消费项目表.XiangMuMC AS 消费项目名称 FROM 消费项目表");

// The base must have no where clause of its own, because one is appended here. nullopt leaves the
// base as it is, while an empty string still goes through searchCondition.
BoundSql searched(const QString& base, const QStringList& columns, const std::optional<QString>& search)
{
    if (!search)
        return {base, {}};
    const BoundSql found = searchCondition(columns, *search);
    return {base + QStringLiteral(" where ") + found.sql, found.params};
}

} // namespace

std::optional<double> readAmount(const QString& text)
{
    const std::optional<double> v = localeNumber(text);
    // The limit applies to the absolute value, so negative amounts pass within the same range. It
    // is tested before rounding.
    if (!v || std::fabs(*v) > kCurrencyLimit)
        return std::nullopt;
    // Rounded on the decimal value by the one formatter (1.00005 -> 1.0001).
    return formatNumber(*v, QStringLiteral("#0.0000")).toDouble();
}

BoundSql ConsumptionStore::recordList(const QString& operatorId)
{
    return {QStringLiteral("select id as 流水编号, MingCheng as 消费项目, JinE as 金额, ShiJian as 消费时间, "
                           "Kid as 客户编号, XingMing as 客户姓名, YongHuMing as 录入者 from 消费概表 "
                           "where YongHuID = ? order by id desc"),
            {operatorId}};
}

BoundSql ConsumptionStore::memberList(const std::optional<QString>& search)
{
    return searched(kMembers, {QStringLiteral("Kid"), QStringLiteral("客户.XingMing"), QStringLiteral("客户.DianHua")},
                    search);
}

BoundSql ConsumptionStore::itemList(const std::optional<QString>& search)
{
    return searched(kItems, {QStringLiteral("XiangMuId"), QStringLiteral("XiangMuMC"), QStringLiteral("PYM")}, search);
}

bool ConsumptionStore::hasMembers()
{
    // Asks for one row at most, so a large table is not counted; an empty table gives an invalid
    // value.
    return m_db.scalar(QStringLiteral("select 1 from 客户 limit 1")).isValid();
}

bool ConsumptionStore::hasItems()
{
    return m_db.scalar(QStringLiteral("select 1 from 消费项目表 limit 1")).isValid();
}

BoundSql ConsumptionStore::pendingList(const QString& operatorId)
{
    return {QStringLiteral("select id as 流水编号, MingCheng as 消费项目, JinE as 金额, ShiJian as 消费时间, "
                           "Kid as 客户编号, XingMing as 客户姓名, YongHuMing as 录入者, YongHuID as 录入者编号, "
                           "ZhuangTai as 状态 from 消费概表 where YongHuID = ? and ZhuangTai = 0"),
            {operatorId}};
}

QString ConsumptionStore::recordNumber(const QString& operatorId, const QDate& date, int counter)
{
    // The parts are not padded: operator "3", 7 May 2024 and counter 12 give "32024050712".
    // Uniqueness rests on the counter.
    return operatorId + date.toString(QStringLiteral("yyyyMMdd")) + QString::number(counter);
}

QString ConsumptionStore::add(const Consumption& c, const QString& operatorId, const QString& operatorName,
                              const QDateTime& now)
{
    // The counter moves in its own transaction:
    // a failed insert leaves a gap, never a number handed out twice.
    const QString id = recordNumber(operatorId, now.date(), getNewID(m_db));
    // ZhuangTai is not named, so its starting value comes from the table. The same moment supplies
    // the date in the number and ShiJian, so the two agree even around midnight.
    m_db.exec(QStringLiteral("insert into 消费概表 (id, MingCheng, JinE, ShiJian, Kid, XingMing, YongHuMing, YongHuID) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?)"),
              {id, c.items, c.amount, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), c.memberId, c.memberName,
               operatorName, operatorId});
    return id;
}

void ConsumptionStore::markSent(const QString& recordNumber)
{
    // No changed row means the number is unknown here. Throwing makes the upload stop at that
    // record instead of going on as if it were marked.
    if (m_db.exec(QStringLiteral("update 消费概表 set ZhuangTai = 1 where id = ?"), {recordNumber}) == 0)
        throw DbError(QStringLiteral("找不到流水编号为 %1 的记录").arg(recordNumber));
}

int ConsumptionStore::resetOperator(const QString& operatorId)
{
    return m_db.exec(QStringLiteral("update 消费概表 set ZhuangTai = 0 where YongHuID = ?"), {operatorId});
}

ProcedureCall uploadCall(const QVariantMap& row)
{
    // Number and items go as texts, the rest as read.
    const auto read = [&](const char* column) { return row.value(QString::fromUtf8(column)); };
    const auto text = [&](const char* column) { return valueText(read(column)); };
    ProcedureCall c;
    c.procedure = QStringLiteral("DT_消费概表insert");
    // The time is passed as text too. The pending list's 状态 column is left out, as it only records
    // the local upload state.
    c.inputs = {{QStringLiteral("@id"), text("流水编号")},
                {QStringLiteral("@MingCheng"), text("消费项目")},
                {QStringLiteral("@JinE"), read("金额")},
                {QStringLiteral("@ShiJian"), text("消费时间")},
                {QStringLiteral("@Kid"), read("客户编号")},
                {QStringLiteral("@XingMing"), read("客户姓名")},
                {QStringLiteral("@YongHuID"), read("录入者编号")},
                {QStringLiteral("@YongHuMing"), read("录入者")}};
    // The upload window reads this answer: 1 means the head office holds a different record under
    // the number, and the row then stays unsent.
    c.outputName = QStringLiteral("@return");
    return c;
}

} // namespace orl::vip
