#include "queries/StatementPrint.h"

#include "platform/paths/AppFolder.h"
#include "queries/StatementStore.h"
#include "services/Log.h"
#include "services/PrintQueries.h"
#include "services/Settings.h"

#include <QSqlQuery>

namespace orl {

namespace {

const QString kSource = QStringLiteral("DuiZhangDan");

QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

StatementPrint::StatementPrint(Database& db, const BoundSql& where, const std::optional<QString>& customer,
                               const QDate& ks, const QDate& js, QObject* parent)
    : TemplateReport(db, kSource, parent), m_where(where), m_customer(customer), m_ks(ks), m_js(js)
{
}

StatementPrint::~StatementPrint() = default;

QString StatementPrint::templatePath()
{
    return appPath(QStringLiteral("report/对账单.grf"));
}

BoundSql StatementPrint::detailQuery(const BoundSql& where, const std::optional<QString>& customer)
{
    BoundSql q{getDaYinSQL(true) + where.sql, where.params};
    if (customer) {
        q.sql += QStringLiteral(" AND T_开单_主信息.客户名称 = ?");
        q.params << *customer;
    }
    q.sql += QStringLiteral(" ORDER BY T_开单_主信息.送货日期, T_开单_主信息.序号, T_开单_明细.序号");
    return q;
}

void StatementPrint::initialize()
{
    // Title and period are the statement's own, whatever the company row holds.
    m_report.setTitle(QStringLiteral("对账单"));
    m_report.setParameter(QStringLiteral("开始时间"), dateText(m_ks));
    m_report.setParameter(QStringLiteral("结束时间"), dateText(m_js));
    // The customer is the one whose lines are printed: the one chosen, or
    // the statement's only one. Only the lines of several customers print
    // as "（全部客户）", each note's subtotal then naming its customer.
    std::optional<QString> customer = m_customer;
    if (!customer) {
        try {
            customer = StatementStore(m_db).soleCustomer(m_where);
        } catch (const DbError& e) {
            // The detail query reads the same tables and reports its failure.
            write_log(kSource, QStringLiteral("DaYin"), e.text());
        }
    }
    m_report.setParameter(QStringLiteral("客户名称"), customer ? *customer : QStringLiteral("（全部客户）"));
    m_report.setItemVisible(QStringLiteral("单据客户"), !customer);
    const QString quantity = getGeShi(m_db, QStringLiteral("数量格式"));
    const QString price = getGeShi(m_db, QStringLiteral("单价格式"));
    const QString amount = getGeShi(m_db, QStringLiteral("金额格式"));
    // Quantities and prices never print fewer decimals than they hold.
    m_report.setFieldFormat(QStringLiteral("数量"), quantity, true);
    m_report.setFieldFormat(QStringLiteral("单价"), price, true);
    m_report.setFieldFormat(QStringLiteral("金额"), amount);
    for (const char* item : {"小计数量", "合计数量"})
        m_report.setItemFormat(QString::fromUtf8(item), quantity, true);
    for (const char* item : {"小计金额", "合计金额"})
        m_report.setItemFormat(QString::fromUtf8(item), amount);
}

} // namespace orl
