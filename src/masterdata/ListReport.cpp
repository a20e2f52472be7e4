/*
 * Supplies what differs between the printed customer list and the product list, while
 * TemplateReport does the rest. The kind fixed at construction picks the template path, the title
 * and the SELECT. The search text is only kept there; rows() turns it into a condition each time
 * it is called.
 */
#include "masterdata/ListReport.h"

#include "platform/db/Database.h"
#include "platform/paths/AppFolder.h"
#include "services/SearchText.h"
#include "services/Settings.h"

namespace orl {

namespace {

// Both the heading and the template's file name come from this text, so changing it also changes
// which .grf file templatePath asks for.
QString titleOf(ListReport::Kind kind)
{
    return kind == ListReport::Customers ? QStringLiteral("客户档案") : QStringLiteral("产品档案");
}

} // namespace

ListReport::ListReport(Database& db, Kind kind, const QString& searchText, QObject* parent)
    : TemplateReport(db, kind == Customers ? QStringLiteral("KeHu") : QStringLiteral("ChanPin"), parent),
      m_kind(kind),
      m_search(searchText)
{
}

ListReport::~ListReport() = default;

QString ListReport::templatePath(Kind kind)
{
    return appPath(QStringLiteral("report/") + titleOf(kind) + QStringLiteral(".grf"));
}

BoundSql ListReport::detailQuery(Kind kind, const QString& searchText)
{
    // WHERE is written unconditionally, so searchCondition has to yield a complete condition for
    // an empty search too. Its values stay in params and never enter the SQL text.
    if (kind == Customers) {
        const BoundSql found = searchCondition({QStringLiteral("拼音码"), QStringLiteral("客户名称")}, searchText);
        return {QStringLiteral("SELECT 编号, 客户名称, 简称, 客户类型, 地址, 联系人, 联系电话, 送货车号, 业务员, "
                               "付款方式, 传真, email, 手机, 备注, 拼音码 FROM DT_客户档案 WHERE ")
                    + found.sql + QStringLiteral(" ORDER BY 编号"),
                found.params};
    }
    const BoundSql found = searchCondition({QStringLiteral("拼音码"), QStringLiteral("产品名称")}, searchText);
    return {QStringLiteral("SELECT 序号, 产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, 备注, 状态 "
                           "FROM DT_产品档案 WHERE ")
                + found.sql + QStringLiteral(" ORDER BY 序号"),
            found.params};
}

BoundSql ListReport::rows() const
{
    return detailQuery(m_kind, m_search);
}

void ListReport::initialize()
{
    m_report.setTitle(titleOf(m_kind));
    // The customer SELECT has no 单价 column, so only products get the format.
    if (m_kind == Products)
        m_report.setFieldFormat(QStringLiteral("单价"), getGeShi(m_db, QStringLiteral("单价格式")), true);
}

} // namespace orl
