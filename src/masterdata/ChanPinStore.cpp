/*
 * Builds the statements behind the product list and its side lists, judges whether a price text
 * can be stored, and writes products to DT_产品档案. Statements travel as SQL text plus bound values,
 * so each added placeholder needs its value appended in the same order. A dialog can ask
 * checkProductInput first and gets a message and a box to focus. add and update then go through
 * valuesFor, which judges the prices again and throws, so a refused price reaches no statement.
 * Both paths rest on priceFault.
 */
#include "masterdata/ChanPinStore.h"

#include "platform/db/Database.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/VbNumber.h"
#include "services/PriceLookup.h"
#include "services/SearchText.h"
#include "services/TextServices.h"

#include <QSqlRecord>

namespace orl {


namespace ChanPinQueries {

// Ends before FROM, so a caller appends its own FROM clause with a leading space.
QString selectColumns()
{
    return QStringLiteral(
        "SELECT DT_产品档案.序号, DT_产品档案.产品编号, DT_产品档案.拼音码, DT_产品档案.产品名称, "
        "DT_产品档案.规格, DT_产品档案.单位, DT_产品档案.单价, DT_产品档案.成本价, "
        "DT_产品档案.产品类别, DT_产品档案.备注, DT_产品档案.状态");
}

namespace {

// The list's rows whose initials or name contain t.
BoundSql nameOrInitials(const QString& t)
{
    // byCategory and byCustomer extend this WHERE with AND, so the two-column condition must hold
    // together as one term: in SQL, OR binds looser than AND.
    const BoundSql found = searchCondition({QStringLiteral("拼音码"), QStringLiteral("产品名称")}, t);
    return {selectColumns() + QStringLiteral(" FROM DT_产品档案 WHERE ") + found.sql, found.params};
}

} // namespace

BoundSql jiazai(const QString& t)
{
    BoundSql q = nameOrInitials(t);
    q.sql += QStringLiteral(" ORDER BY 序号");
    return q;
}

// Gives the bare condition without WHERE, for embedding in another statement. The column names are
// unqualified, so that statement must not join a second table with the same names.
BoundSql anyColumnContains(const QString& t, EmptyText empty)
{
    return searchCondition(
        {QStringLiteral("拼音码"), QStringLiteral("产品名称"), QStringLiteral("产品编号"), QStringLiteral("规格")}, t,
        empty);
}

BoundSql search(const QString& t)
{
    const BoundSql found = anyColumnContains(t);
    return {selectColumns() + QStringLiteral(" FROM DT_产品档案 WHERE ") + found.sql, found.params};
}

// Only nullopt lifts the filter. A category that is present but empty still filters, to products
// whose 产品类别 is the empty text.
BoundSql byCategory(const QString& t, const std::optional<QString>& category)
{
    BoundSql q = nameOrInitials(t);
    if (category) {
        q.sql += QStringLiteral(" AND 产品类别 = ?");
        q.params << *category;
    }
    return q;
}

BoundSql byCustomer(const QString& t, const std::optional<QString>& keHuBianMa)
{
    BoundSql q = nameOrInitials(t);
    if (keHuBianMa) {
        // IN keeps a product to one row even when the customer has several price rows for it,
        // which a join would repeat.
        q.sql += QStringLiteral(" AND 产品编号 IN (SELECT 产品编号 FROM DT_客户单价 WHERE 客户编码 = ?)"
                                " ORDER BY 序号");
        q.params << *keHuBianMa;
    }
    return q;
}

} // namespace ChanPinQueries

// The tests run from coarse to fine, and the first that fails decides. The number test comes first
// because the other two need a readable value. A figure with 13 integer digits is therefore
// TooLarge, whether or not its digits would also be too many.
PriceFault priceFault(const QString& text)
{
    const QString t = plainPrice(text);
    if (!check_num(t))
        return PriceFault::NotANumber;
    if (!noteFigureFits(vbVal(t).value_or(0.0)))
        return PriceFault::TooLarge;
    if (!storedAsTyped(t))
        return PriceFault::TooManyDigits;
    return PriceFault::None;
}

QString priceFaultCause(PriceFault fault, const QString& field, const QString& text)
{
    switch (fault) {
    case PriceFault::TooLarge:
        return noteFigureTooLargeText(field);
    // This wording leaves the field out, so priceProblem puts it in front. The figure shown is the
    // typed text converted to a double and formatted back, which is what the table would hold.
    case PriceFault::TooManyDigits:
        return QStringLiteral("有效数字太多，保存后会变成%1")
            .arg(formatStored(vbVal(plainPrice(text)).value_or(0.0)));
    case PriceFault::NotANumber:
        return field + QStringLiteral("必须为数字");
    case PriceFault::None:
        break;
    }
    return QString();
}

std::optional<QString> priceProblem(const QString& field, const QString& text)
{
    const PriceFault fault = priceFault(text);
    if (fault == PriceFault::TooLarge)
        return priceFaultCause(fault, field, text) + QStringLiteral("，请重新输入");
    // With field 单价 the parts join to: 单价“typed text”的有效数字太多，保存后会变成0.1，请减少位数后重新输入.
    if (fault == PriceFault::TooManyDigits)
        return QStringLiteral("%1“%2”的%3，请减少位数后重新输入")
            .arg(field, plainPrice(text), priceFaultCause(fault, field, text));
    return std::nullopt;
}

std::optional<ProductInputProblem> checkProductInput(const QString& name, const QString& danJia,
                                                     const QString& chengBenJia, bool danJiaEdited,
                                                     bool chengBenJiaEdited)
{
    // Blanks are trimmed before the tests, so a name of spaces counts as empty. Empty boxes are
    // caught before the number tests to get their own message.
    const QString n = masterdata::trimBlanks(name);
    const QString p = plainPrice(danJia);
    const QString c = plainPrice(chengBenJia);
    if (n.isEmpty())
        return ProductInputProblem{QStringLiteral("产品名称不能为空"), 1};
    if (p.isEmpty())
        return ProductInputProblem{QStringLiteral("产品单价不能为空"), 4};
    if (c.isEmpty())
        return ProductInputProblem{QStringLiteral("产品成本价不能为空"), 5};
    // The number tests apply to unedited boxes too; the edited flags lift only the size and digit
    // tests below. A stored price with 13 integer digits passes if left alone, but is refused once
    // typed.
    if (!check_num(p))
        return ProductInputProblem{QStringLiteral("单价必须为数字"), 4};
    if (!check_num(c))
        return ProductInputProblem{QStringLiteral("成本价必须为数字"), 5};
    if (const auto why = danJiaEdited ? priceProblem(QStringLiteral("单价"), p) : std::nullopt)
        return ProductInputProblem{*why, 4};
    if (const auto why = chengBenJiaEdited ? priceProblem(QStringLiteral("成本价"), c) : std::nullopt)
        return ProductInputProblem{*why, 5};
    return std::nullopt;
}

QStringList ChanPinStore::categories()
{
    QStringList out;
    // The names are passed on as stored, whereas pickList returns them trimmed.
    for (const QSqlRecord& r :
         m_db.rows(QStringLiteral("SELECT 名称 AS 产品类别 FROM DT_基础资料 WHERE 类别 = ?"),
                   {QStringLiteral("产品类别")}))
        out << r.value(0).toString();
    return out;
}

BoundSql ChanPinStore::customerSideList(const QString& allRow)
{
    // The first SELECT has no table, so EXISTS alone decides whether it yields its one row. It
    // also names the columns for the whole union. UNION ALL keeps customers with equal values,
    // which a plain UNION would merge.
    return {QStringLiteral("SELECT NULL AS 编号, NULL AS 客户编码, ? AS 客户名称 "
                           "WHERE EXISTS (SELECT 1 FROM DT_客户档案) "
                           "UNION ALL SELECT 编号, 客户编码, 客户名称 FROM DT_客户档案"),
            {allRow}};
}

QStringList ChanPinStore::pickList(const QString& kind)
{
    return masterdata::pickListNames(m_db, kind);
}

void ChanPinStore::remove(qint64 xuHao)
{
    m_db.exec(QStringLiteral("DELETE FROM DT_产品档案 WHERE 序号 = ?"), {xuHao});
}

namespace {

// A price box read as the number typed, as the entry grid stores a price.
double storedPrice(const QString& box, const QString& column)
{
    // A text that fails check_num never reaches vbVal, and both failures end in the same empty
    // optional. The error quotes the box as typed, not the cleaned text.
    const QString typed = plainPrice(clean_input(box));
    const std::optional<double> v = check_num(typed) ? vbVal(typed) : std::nullopt;
    if (!v)
        throw DbError(column + QStringLiteral("无法作为数字保存：") + box);
    // The text is known to be a number here, so priceProblem can refuse only its size or its
    // digits.
    if (const auto why = priceProblem(column, typed))
        throw DbError(*why);
    return *v;
}

} // namespace

// Works on the input alone, without the database. Callers run it before their statement, so a
// price that throws leaves the table unchanged.
ChanPinStore::Values ChanPinStore::valuesFor(const ProductInput& in)
{
    Values v;
    v.chanPinBianHao = clean_input(in.chanPinBianHao);
    v.pinYinMa = clean_input(in.pinYinMa);
    v.chanPinMingCheng = clean_input(in.chanPinMingCheng);
    v.guiGe = clean_input(in.guiGe);
    v.danWei = clean_input(in.danWei);
    // An unedited box is not even read; the empty optional tells update to leave the column out.
    if (in.danJiaEdited)
        v.danJia = storedPrice(in.danJia, QStringLiteral("单价"));
    if (in.chengBenJiaEdited)
        v.chengBenJia = storedPrice(in.chengBenJia, QStringLiteral("成本价"));
    v.chanPinLeiBie = clean_input(in.chanPinLeiBie);
    v.beiZhu = masterdata::trimBlanks(in.beiZhu);
    v.zhuangTai = clean_input(in.zhuangTai);
    return v;
}

qint64 ChanPinStore::add(const ProductInput& in)
{
    // A new row has no stored price to keep, so both boxes count as edited. valuesFor then fills
    // both optionals or throws, and the dereferences below rely on that.
    ProductInput typed = in;
    typed.danJiaEdited = typed.chengBenJiaEdited = true;
    const Values v = valuesFor(typed);
    // Values bind by position: the ten columns, the ten placeholders and the list below must keep
    // the same order.
    m_db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, "
                             "产品类别, 备注, 状态) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {v.chanPinBianHao, v.pinYinMa, v.chanPinMingCheng, v.guiGe, v.danWei, *v.danJia, *v.chengBenJia,
               v.chanPinLeiBie, v.beiZhu, v.zhuangTai});
    // Must follow the INSERT directly, since another insert on the same connection would change
    // the answer.
    return m_db.lastInsertId();
}

void ChanPinStore::update(qint64 xuHao, const ProductInput& in)
{
    const Values v = valuesFor(in);
    // The SET parts and the values grow side by side, and a price adds to both or to neither. With
    // only 成本价 edited there are nine SET parts and ten values.
    QStringList sets{QStringLiteral("产品编号 = ?"), QStringLiteral("拼音码 = ?"), QStringLiteral("产品名称 = ?"),
                     QStringLiteral("规格 = ?"), QStringLiteral("单位 = ?")};
    Params values{v.chanPinBianHao, v.pinYinMa, v.chanPinMingCheng, v.guiGe, v.danWei};
    if (v.danJia) {
        sets << QStringLiteral("单价 = ?");
        values << *v.danJia;
    }
    if (v.chengBenJia) {
        sets << QStringLiteral("成本价 = ?");
        values << *v.chengBenJia;
    }
    sets << QStringLiteral("产品类别 = ?") << QStringLiteral("备注 = ?") << QStringLiteral("状态 = ?");
    // xuHao goes last because its placeholder stands in the WHERE clause, behind every SET part.
    values << v.chanPinLeiBie << v.beiZhu << v.zhuangTai << xuHao;
    m_db.exec(QStringLiteral("UPDATE DT_产品档案 SET %1 WHERE 序号 = ?").arg(sets.join(QStringLiteral(", "))), values);
}

} // namespace orl
