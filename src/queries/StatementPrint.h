#pragma once
#include "platform/db/BoundSql.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QObject>
#include <optional>

class QWidget;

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
class StatementPrint : public QObject {
    Q_OBJECT
public:
    StatementPrint(Database& db, const BoundSql& where, const std::optional<QString>& customer, const QDate& ks,
                   const QDate& js, QObject* parent = nullptr);
    ~StatementPrint() override;

    static QString templatePath();
    // getDaYinSQL(True) + where, narrowed to the customer when there is one,
    // by delivery date, entry order and line order.
    static BoundSql detailQuery(const BoundSql& where, const std::optional<QString>& customer);

    // Writes the logo, loads the template and binds the rows; runs once.
    bool prepare(QWidget* parent = nullptr);
    bool preview(QWidget* parent = nullptr);
    bool print(bool showDialog, QWidget* parent = nullptr);
    bool exportPdf(const QString& filePath);

    report::Report& report() { return m_report; }

private:
    void onInitialize();

    Database& m_db;
    BoundSql m_where;
    std::optional<QString> m_customer;
    QDate m_ks, m_js;
    bool m_prepared = false;
    report::Report m_report;
};

} // namespace orl
