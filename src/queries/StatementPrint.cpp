#include "queries/StatementPrint.h"

#include "platform/paths/AppFolder.h"
#include "platform/prompt/Prompt.h"
#include "services/CompanyHeader.h"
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
    : QObject(parent), m_db(db), m_where(where), m_customer(customer), m_ks(ks), m_js(js)
{
    connect(&m_report, &report::Report::initialize, this, &StatementPrint::onInitialize);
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

bool StatementPrint::prepare(QWidget* parent)
{
    if (m_prepared)
        return m_report.isLoaded();
    m_prepared = true;
    writeCompanyLogo(m_db);
    const QString path = templatePath();
    if (!m_report.loadFromFile(path)) {
        showError(kSource, QStringLiteral("DaYin"),
                  QStringLiteral("报表模板“%1”无法载入，没有打印。%2").arg(path, m_report.errorString()), parent);
        return false;
    }
    const BoundSql q = detailQuery(m_where, m_customer);
    m_report.setDetailQuery(q.sql, q.params, &m_db);
    return true;
}

void StatementPrint::onInitialize()
{
    setCompanyHeader(m_db, m_report, QStringLiteral("标志"));
    // Title and period are the statement's own, whatever the company row holds.
    m_report.setTitle(QStringLiteral("对账单"));
    m_report.setParameter(QStringLiteral("开始时间"), dateText(m_ks));
    m_report.setParameter(QStringLiteral("结束时间"), dateText(m_js));
    // Without one customer the lines of several may follow each other: each
    // note's subtotal then names its customer.
    m_report.setParameter(QStringLiteral("客户名称"), m_customer ? *m_customer : QStringLiteral("（全部客户）"));
    m_report.setItemVisible(QStringLiteral("单据客户"), !m_customer);
    const QString quantity = getGeShi(m_db, QStringLiteral("数量格式"));
    const QString price = getGeShi(m_db, QStringLiteral("单价格式"));
    const QString amount = getGeShi(m_db, QStringLiteral("金额格式"));
    m_report.setFieldFormat(QStringLiteral("数量"), quantity);
    m_report.setFieldFormat(QStringLiteral("单价"), price);
    m_report.setFieldFormat(QStringLiteral("金额"), amount);
    for (const char* item : {"小计数量", "合计数量"})
        m_report.setItemFormat(QString::fromUtf8(item), quantity);
    for (const char* item : {"小计金额", "合计金额"})
        m_report.setItemFormat(QString::fromUtf8(item), amount);
}

bool StatementPrint::preview(QWidget* parent)
{
    return prepare(parent) && m_report.preview(parent);
}

bool StatementPrint::print(bool showDialog, QWidget* parent)
{
    return prepare(parent) && m_report.print(showDialog, parent);
}

bool StatementPrint::exportPdf(const QString& filePath)
{
    return prepare() && m_report.exportPdf(filePath);
}

} // namespace orl
