#pragma once
#include "platform/db/BoundSql.h"
#include "platform/report/Report.h"

#include <QObject>
#include <QString>

class QWidget;

namespace orl {

// A report printed from a template file beside the program, headed by the
// company (logo in the picture item 标志), over rows of one query. A job
// names its template, its rows and what it sets when the report initialises;
// loading and the three outputs are the same for every job.
//
// A template that cannot be loaded is reported as an error of the source
// window and nothing is printed.
class TemplateReport : public QObject {
    Q_OBJECT
public:
    ~TemplateReport() override;

    void setSource(const QString& source) { m_source = source; }

    // Writes the logo, loads the template and binds the rows; runs once.
    bool prepare(QWidget* parent = nullptr);
    bool preview(QWidget* parent = nullptr);
    bool print(bool showDialog, QWidget* parent = nullptr);
    bool exportPdf(const QString& filePath);

    report::Report& report() { return m_report; }

protected:
    TemplateReport(Database& db, const QString& source, QObject* parent);

    virtual QString templateFile() const = 0;
    virtual BoundSql rows() const = 0;
    // After the company header is set, before the report is laid out.
    virtual void initialize() = 0;

    Database& m_db;
    report::Report m_report;

private:
    QString m_source;
    bool m_prepared = false;
};

} // namespace orl
