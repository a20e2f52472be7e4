#pragma once
#include "masterdata/MasterCommon.h"
#include "platform/report/Report.h"

#include <QObject>
#include <QString>

class QWidget;

namespace orl {
class Database;

// The printed customer list and product list: the template shipped in
// report/ beside the program, the rows of the master table whose 拼音码 or
// name holds the search text, the company header with its logo, the
// report's own title and, on the product list, 单价 in the format 单价格式.
//
//     ListReport job(db, ListReport::Customers, searchBox->text());
//     job.setSource("KeHu");          // window named in the error message
//     job.preview(this);  or  job.print(true, this);
//
// A template that cannot be loaded is reported and nothing is printed.
class ListReport : public QObject {
    Q_OBJECT
public:
    enum Kind { Customers, Products };

    ListReport(Database& db, Kind kind, const QString& searchText, QObject* parent = nullptr);
    ~ListReport() override;

    void setSource(const QString& source) { m_source = source; }

    // program folder + "report/客户档案.grf" or "report/产品档案.grf".
    static QString templatePath(Kind kind);
    // The detail rows: the table's columns the report may show (never
    // 客户编码), matched by searchPattern, in the order they were stored.
    static masterdata::ListQuery detailQuery(Kind kind, const QString& searchText);

    // Writes the logo, loads the template and binds the rows; runs once.
    bool prepare();
    bool preview(QWidget* parent = nullptr);
    bool print(bool showDialog, QWidget* parent = nullptr);
    bool exportPdf(const QString& filePath);

    report::Report& report() { return m_report; }

private:
    void onInitialize();

    Database& m_db;
    Kind m_kind;
    QString m_search;
    QString m_source;
    bool m_prepared = false;
    report::Report m_report;
};

} // namespace orl
