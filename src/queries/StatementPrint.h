#pragma once
#include "services/TemplateReport.h"

#include <QDate>
#include <optional>

namespace orl {

// The printed account statement: the template report/对账单.grf beside the
// program, the statement's lines of one customer (or, without one, of every
// customer the statement holds), the company header and logo, the period
// and the document's number formats.
//
//     StatementPrint job(db, where, customer, ks, js);
//     job.preview(this);  or  job.print(true, this);
//
// A template that cannot be loaded is reported and nothing is printed.
class StatementPrint : public TemplateReport {
    Q_OBJECT
public:
    StatementPrint(Database& db, const BoundSql& where, const std::optional<QString>& customer, const QDate& ks,
                   const QDate& js, QObject* parent = nullptr);
    ~StatementPrint() override;

    static QString templatePath();
    // getDaYinSQL(True) + where, narrowed to the customer when there is one,
    // by delivery date, entry order and line order.
    static BoundSql detailQuery(const BoundSql& where, const std::optional<QString>& customer);

protected:
    QString templateFile() const override { return templatePath(); }
    BoundSql rows() const override { return detailQuery(m_where, m_customer); }
    void initialize() override;

private:
    BoundSql m_where;
    std::optional<QString> m_customer;
    QDate m_ks, m_js;
};

} // namespace orl
