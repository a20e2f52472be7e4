#pragma once
#include "masterdata/MasterCommon.h"
#include "services/TemplateReport.h"

#include <QString>

namespace orl {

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
class ListReport : public TemplateReport {
    Q_OBJECT
public:
    enum Kind { Customers, Products };

    ListReport(Database& db, Kind kind, const QString& searchText, QObject* parent = nullptr);
    ~ListReport() override;

    // program folder + "report/客户档案.grf" or "report/产品档案.grf".
    static QString templatePath(Kind kind);
    // The detail rows: the table's columns the report may show (never
    // 客户编码) whose 拼音码 or name contains the search text (searchCondition),
    // in the order they were stored.
    static BoundSql detailQuery(Kind kind, const QString& searchText);

protected:
    QString templateFile() const override { return templatePath(m_kind); }
    BoundSql rows() const override;
    void initialize() override;

private:
    Kind m_kind;
    QString m_search;
};

} // namespace orl
