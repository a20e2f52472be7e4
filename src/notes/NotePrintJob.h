#pragma once
#include "platform/report/Report.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace orl {
class Database;

// The print job of one stored delivery note. The entry window, the note list
// and batch printing each create one per note, after the format picker
// (GeShiList::jk2) has written the chosen template into the template folder:
//
//     QString geShi, xs;
//     GeShiList::jk2(this, geShi, xs);
//     if (geShi.isEmpty()) return;                  // choice cancelled
//     NotePrintJob job(conn(), danHao, geShi, NotePrintJob::hidesPrices(xs));
//     job.setSource("SongHuoDan2");                 // window named in errors
//     connect(&job, &NotePrintJob::stateChanged, ...);
//     job.preview(this);  or  job.print(true, this);
//
// The job writes the company logo to "pictemp" in the process's temporary
// folder, loads the template (template folder + format name), binds the
// note's rows through getDaYinSQL (without 单价, 金额 and 送货方式 when prices
// are hidden) and, whenever the report is laid out, fills the title, the
// company parameters, the logo and the number formats. When a print has been
// painted completely, a note in 未打印 moves to 已打印; any other state stays.
// The note acted on is always the one the job was created with.
class NotePrintJob : public QObject {
    Q_OBJECT
public:
    NotePrintJob(Database& db, const QString& danHao, const QString& geShi, bool hidePrices,
                 QObject* parent = nullptr);
    ~NotePrintJob() override;

    // The picker's flag: "-1" prints without unit prices and amounts.
    static bool hidesPrices(const QString& xsDanJia) { return xsDanJia == QLatin1String("-1"); }

    // Folder holding the working templates; mainState().strTemplatePath
    // unless set.
    void setTemplateFolder(const QString& folder) { m_folder = folder; }
    // Source name shown in error messages ("出错:<source>.frm，过程：DaYin,...").
    void setSource(const QString& source) { m_source = source; }

    QString danHao() const { return m_danHao; }
    QString geShi() const { return m_geShi; }
    bool hidePrices() const { return m_hidePrices; }

    // Writes the logo and loads the template. Runs once; the output calls
    // below run it when needed. A template that cannot be loaded is reported
    // (error message) and every later output answers false without printing.
    bool prepare();
    bool isPrepared() const { return m_prepared && m_report.isLoaded(); }

    // Modal preview; printing from the preview window counts as printing.
    bool preview(QWidget* parent = nullptr);
    // Prints, with the printer dialog first when showDialog (the entry window
    // and the note list) or straight to the default printer (batch printing).
    // True only when every page reached the printer; a cancelled dialog, no
    // installed printer or a failure give false and leave the state as it is.
    bool print(bool showDialog, QWidget* parent = nullptr);
    // Prints as the next pages of a document shared by several notes (batch
    // printing into one file); a print like print(): the state follows.
    bool printOnto(QPainter& painter, QPagedPaintDevice& device);
    // Writes the note as a PDF file. Not a print: the state stays.
    bool exportPdf(const QString& filePath);

    // The report behind the job (values set by the job are applied when it is
    // laid out, so report().layout() shows what would print).
    report::Report& report() { return m_report; }
    // A job writes the company logo (writeCompanyLogo) itself unless told
    // it is already written for it (batch printing writes it once for the
    // whole batch).
    void setLogoWritten() { m_logoWritten = true; }
    // While set, what the job would show (a failure, what the report left
    // out) is added to messages instead: a batch whose marks wait in an open
    // transaction tells them after it has ended.
    void collectMessages(QStringList* messages) { m_messages = messages; }
    // The print happened but its mark (未打印 -> 已打印) was not written.
    bool markFailed() const { return m_markFailed; }

signals:
    // The note moved to a new state after printing (only 未打印 -> 已打印).
    void stateChanged(const QString& danHao, const QString& state);

private:
    bool load_logo(QString* error);
    void fail(const QString& procedure, const QString& text);
    void onInitialize();
    void onPrintEnd();
    void hidePriceItems();

    Database& m_db;
    QString m_danHao;
    QString m_geShi;
    bool m_hidePrices = false;
    QString m_folder;
    QString m_source;
    bool m_prepared = false;
    bool m_logoWritten = false;
    bool m_markFailed = false;
    QStringList* m_messages = nullptr;
    report::Report m_report;
};

} // namespace orl
