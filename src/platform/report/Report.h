#pragma once
#include "platform/db/Database.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QSqlQuery;
class QWidget;

namespace orl::report {

// A report: one template plus the values a caller sets by name. Callers load
// a template, set the detail rows (or a query the report runs itself when it
// is laid out), and fill parameters, visibility, pictures and formats, most
// often in a slot connected to initialize(). Setters for a name the template
// does not have change nothing and answer false.
class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // ----- template ----------------------------------------------------
    // Load replaces the template and every value set before. On failure the
    // report holds no template, errorString() says why, and preview, print
    // and export report that to the user instead of printing a blank page.
    bool loadFromFile(const QString& path);
    bool loadFromBytes(const QByteArray& json);
    void setTemplate(const ReportTemplate& tpl);
    // Writes the template as it stands (with the values set since loading).
    bool saveToFile(const QString& path) const;
    bool isLoaded() const { return m_loaded; }
    QString errorString() const { return m_error; }
    const ReportTemplate& reportTemplate() const { return m_tpl; }

    // ----- what the template offers -------------------------------------
    QStringList parameterNames() const;
    bool hasParameter(const QString& name) const;
    QStringList itemNames() const;            // named items of every band
    bool hasItem(const QString& name) const;
    QStringList fieldNames() const;           // detail columns the items read

    // ----- values set by name -------------------------------------------
    QString title() const { return m_tpl.title; }
    void setTitle(const QString& title);
    bool setParameter(const QString& name, const QVariant& value);
    QString parameter(const QString& name) const;
    bool setItemVisible(const QString& name, bool visible);
    bool isItemVisible(const QString& name) const;
    // Pictures of picture items. A file that is not a readable image, or a
    // name without a picture item, changes nothing and answers false.
    bool setPicture(const QString& itemName, const QString& filePath);
    bool setPicture(const QString& itemName, const QImage& image);
    bool setPictureData(const QString& itemName, const QByteArray& bytes);
    // Display format of a detail column, for every field item that shows it.
    // With atLeast the format's decimals are a minimum (formatAtLeast: 数量
    // and 单价 never show fewer decimals than they hold).
    bool setFieldFormat(const QString& field, const QString& format, bool atLeast = false);
    // Display format of one item (summary, field or parameter); atLeast as
    // for setFieldFormat.
    bool setItemFormat(const QString& itemName, const QString& format, bool atLeast = false);

    // ----- detail rows ----------------------------------------------------
    // A query the report runs when it is laid out (after initialize()); its
    // column names are the field names. db null = the program's connection.
    void setDetailQuery(const QString& sql, const Params& params = {}, Database* db = nullptr);
    // Rows given directly; these replace any query.
    void setDetailRows(const QList<QVariantMap>& rows);
    void setDetailRows(const QList<QSqlRecord>& records);
    void setDetailRows(QSqlQuery& executedQuery);
    QList<QVariantMap> detailRows() const { return m_rows; }

    // ----- output ---------------------------------------------------------
    // Emits initialize(), runs the detail query and lays the report out.
    // On failure (no template, failed query) returns a report without pages
    // and errorString() says why.
    LaidReport layout();
    // Modal preview (QPrintPreviewDialog); false when nothing could be shown.
    // Printing from the preview window counts as printing (printEnd()).
    bool preview(QWidget* parent = nullptr);
    // Prints on the default printer, with the printer dialog first when
    // showDialog. Returns true and emits printEnd() once every page has been
    // painted; false after a cancelled dialog or a failure (told through
    // tell(), e.g. when no printer is installed).
    bool print(bool showDialog = true, QWidget* parent = nullptr);
    // Prints on the given printer (a real one or QPrinter::PdfFormat).
    bool printTo(QPrinter& printer);
    // Prints as the next pages of a document that several reports share (a
    // batch into one PDF file): see paintPagesOnto. Emits printEnd() once
    // its pages are painted; false, reported, when nothing could be laid out.
    bool printOnto(QPainter& painter, QPagedPaintDevice& device);
    // Writes the report as a PDF file. Not a print job: no printEnd().
    bool exportPdf(const QString& filePath);

    // What a layout left out (LaidReport::notices) is told through tell(),
    // once per preview, print or export. While a sink is
    // set the notices are added to it instead (a batch of reports printed as
    // one job tells them once, at its end).
    void setNoticeSink(QStringList* sink) { m_noticeSink = sink; }

    // Test and headless support: while set, print() writes each job to this
    // PDF file instead of a printer, shows no dialog and emits printEnd() as
    // a printer job would. Empty text restores printing to printers.
    static void setPrintRedirect(const QString& pdfFilePath);
    static QString printRedirect();

signals:
    // Before every layout (preview, print, export): fill values here.
    void initialize();
    // After a print job has been painted completely.
    void printEnd();
    // A failure of a preview, print or export, or what a layout left out:
    // the text the owner shows the user (title 提示, exclamation icon). The
    // report itself shows nothing; the window that owns it does.
    void tell(const QString& text);

private:
    bool prepare(LaidReport* out);
    bool paintTo(QPrinter& printer, const LaidReport& laid);
    void applyPageLayout(QPrinter& printer) const;
    QList<ReportItem*> items(const QString& name);
    QList<const ReportItem*> items(const QString& name) const;

    ReportTemplate m_tpl;
    bool m_loaded = false;
    QString m_error;
    QString m_source;                    // file the template came from
    QHash<QString, QString> m_fieldFormats;
    QSet<QString> m_atLeastFields;
    QHash<QString, QImage> m_pictures;
    QList<QVariantMap> m_rows;
    bool m_hasQuery = false;
    QString m_sql;
    Params m_params;
    Database* m_db = nullptr;
    QStringList* m_noticeSink = nullptr;
};

// Paints laid-out pages as the next pages of a document: when the painter is
// not active yet it begins on the device with the template's paper,
// otherwise the first page is a new page on that paper.
bool paintPagesOnto(QPainter& painter, QPagedPaintDevice& device, const ReportTemplate& tpl,
                    const LaidReport& laid);

// The default delivery-note template shipped with the program (JSON bytes).
QByteArray defaultDeliveryNoteTemplate();

} // namespace orl::report
