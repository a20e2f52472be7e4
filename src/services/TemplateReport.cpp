/*
 * Turns a job's template file and query into a report that can be previewed, printed or exported.
 * The three outputs all go through prepare(), which runs the loading steps in order and stops at
 * the first failure. The job's own settings come later, when the report signals that it is
 * initialising.
 */
#include "services/TemplateReport.h"

#include "platform/prompt/Prompt.h"
#include "services/CompanyHeader.h"

namespace orl {

TemplateReport::TemplateReport(Database& db, const QString& source, QObject* parent)
    : QObject(parent), m_db(db), m_source(source)
{
    // The company header is set first, so the job's initialize() runs with it in place and has the
    // last word.
    connect(&m_report, &report::Report::initialize, this, [this] {
        setCompanyHeader(m_db, m_report, QStringLiteral("标志"));
        initialize();
    });
}

TemplateReport::~TemplateReport() = default;

bool TemplateReport::prepare(QWidget* parent)
{
    if (m_prepared)
        return m_report.isLoaded();
    // Set before the work starts: a failed attempt is not repeated, and later calls just answer
    // with isLoaded().
    m_prepared = true;
    QString logoError;
    if (!writeCompanyLogo(m_db, &logoError)) {
        showError(m_source, QStringLiteral("DaYin"), logoError + QStringLiteral("，没有打印。"), parent);
        return false;
    }
    const QString path = templateFile();
    if (!m_report.loadFromFile(path)) {
        showError(m_source, QStringLiteral("DaYin"),
                  QStringLiteral("报表模板“%1”无法载入，没有打印。%2").arg(path, m_report.errorString()), parent);
        return false;
    }
    const BoundSql q = rows();
    m_report.setDetailQuery(q.sql, q.params, &m_db);
    return true;
}

bool TemplateReport::preview(QWidget* parent)
{
    return prepare(parent) && m_report.preview(parent);
}

bool TemplateReport::print(bool showDialog, QWidget* parent)
{
    return prepare(parent) && m_report.print(showDialog, parent);
}

bool TemplateReport::exportPdf(const QString& filePath)
{
    return prepare() && m_report.exportPdf(filePath);
}

} // namespace orl
