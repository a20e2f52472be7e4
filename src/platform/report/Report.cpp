/*
 * Fills a report template with values and detail rows and brings it out on a printer, in a
 * preview, as a PDF file or as part of a shared paint job. A template comes first, since loading
 * or setting one drops the field formats and pictures given before. The output methods then go
 * through prepare(), which has layout() emit initialize, read the rows and lay out the pages, and
 * which tells the user when that fails. The finished pages are painted by paintAll(), whatever the
 * device.
 */
#include "platform/report/Report.h"

#include "platform/db/FileRules.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSqlQuery>
#include <QSqlRecord>

// The resource initialiser must be called from the global namespace; the
// static library would otherwise drop the compiled-in templates.
static void initReportResources()
{
    Q_INIT_RESOURCE(report_templates);
}

namespace orl::report {

namespace {

// A PDF path that print() writes to in place of a printer; empty means real printing. It is shared
// by all reports of the process.
QString g_printRedirect;

// The map is keyed by column name, so of two columns with the same name the later one's value
// stays.
QVariantMap recordToMap(const QSqlRecord& rec)
{
    QVariantMap m;
    for (int i = 0; i < rec.count(); ++i)
        m.insert(rec.fieldName(i), rec.value(i));
    return m;
}

QPageLayout pageLayoutOf(const ReportTemplate& t)
{
    // QPageLayout wants the paper upright and the orientation apart. A landscape template of 297 x
    // 210 mm is passed as 210 x 297 plus Landscape, which turns it back to 297 wide. ExactMatch
    // keeps an unusual size from being snapped to a standard paper close to it.
    const QSizeF s = t.pageSize;
    const QPageSize size(QSizeF(qMin(s.width(), s.height()), qMax(s.width(), s.height())),
                         QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, t.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Paints every page on a device whose painter is already active.
void paintAll(QPainter& painter, const LaidReport& laid, double dpiX, double dpiY,
              const std::function<bool()>& newPage)
{
    // Dots per millimetre: at 600 dpi this is 600 / 25.4, about 23.6, so 10 mm become about 236
    // dots.
    const double kx = dpiX / 25.4, ky = dpiY / 25.4;
    for (int i = 0; i < laid.pages.size(); ++i) {
        // The device already stands on its first page, so three pages ask for a new one twice. A
        // refusal stops the painting.
        if (i > 0 && !newPage())
            return;
        paintPage(painter, laid.pages[i], kx, ky);
    }
}

// Every note of a batch loads the same template file; reading it again is
// cheap, parsing it is not. Keyed by the bytes, so a rewritten file is parsed
// anew however quickly it changed.
std::optional<ReportTemplate> parsedTemplate(const QByteArray& json, QString* error)
{
    // One list per thread, so no lock is needed.
    static thread_local QList<QPair<QByteArray, ReportTemplate>> recent;
    // The caller gets a copy, so values set on one report do not reach the kept template or
    // another report.
    for (const auto& [bytes, tpl] : std::as_const(recent))
        if (bytes == json)
            return tpl;
    std::optional<ReportTemplate> t = ReportTemplate::fromJson(json, error);
    if (t) {
        // At most eight templates are kept. The one parsed longest ago goes first, as a hit does
        // not move an entry to the end.
        if (recent.size() >= 8)
            recent.removeFirst();
        // Only a successful parse is kept; broken bytes are parsed again each time and so give
        // their error text each time.
        recent.append({json, *t});
    }
    return t;
}

} // namespace

Report::Report(QObject* parent) : QObject(parent) {}

Report::~Report() = default;

// ----- template -------------------------------------------------------------

bool Report::loadFromFile(const QString& path)
{
    m_source = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // The earlier template is dropped, so that a failed load cannot lead to printing the
        // previous format.
        m_tpl = ReportTemplate();
        m_loaded = false;
        m_error = QStringLiteral("无法打开报表格式文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    const bool ok = loadFromBytes(f.readAll());
    // loadFromBytes() has cleared the source, so it is set again, also after a failed parse:
    // prepare() names the file in its message.
    m_source = path;
    return ok;
}

bool Report::loadFromBytes(const QByteArray& json)
{
    // Bytes have no file name, and the formats and pictures belong to the fields and items of the
    // template being replaced.
    m_source.clear();
    m_fieldFormats.clear();
    m_atLeastFields.clear();
    m_pictures.clear();
    QString error;
    std::optional<ReportTemplate> t = parsedTemplate(json, &error);
    if (!t) {
        m_tpl = ReportTemplate();
        m_loaded = false;
        m_error = error;
        return false;
    }
    m_tpl = *t;
    m_loaded = true;
    m_error.clear();
    return true;
}

void Report::setTemplate(const ReportTemplate& tpl)
{
    m_tpl = tpl;
    m_loaded = true;
    m_error.clear();
    m_source.clear();
    m_fieldFormats.clear();
    m_atLeastFields.clear();
    m_pictures.clear();
}

bool Report::saveToFile(const QString& path) const
{
    // Writes the template as it stands now, with title, parameters and item changes made since
    // loading. Formats from setFieldFormat() and pictures are held outside m_tpl and are not
    // written.
    return replaceFileContents(path, m_tpl.toJson());
}

// ----- names ----------------------------------------------------------------

QStringList Report::parameterNames() const
{
    QStringList out;
    for (const ReportParameter& p : m_tpl.parameters)
        out << p.name;
    return out;
}

bool Report::hasParameter(const QString& name) const
{
    for (const ReportParameter& p : m_tpl.parameters)
        if (p.name == name)
            return true;
    return false;
}

// Names come in band order, each once, though several items may share one; unnamed items are left
// out.
QStringList Report::itemNames() const
{
    QStringList out;
    for (const ReportBand& b : m_tpl.bands)
        for (const ReportItem& it : b.items)
            if (!it.name.isEmpty() && !out.contains(it.name))
                out << it.name;
    return out;
}

bool Report::hasItem(const QString& name) const
{
    return !items(name).isEmpty();
}

QStringList Report::fieldNames() const
{
    QStringList out;
    // Field names are compared without regard to case and the first spelling is kept: "Price"
    // followed by "PRICE" lists only "Price".
    auto add = [&](const QString& f) {
        if (!f.isEmpty() && !out.contains(f, Qt::CaseInsensitive))
            out << f;
    };
    for (const ReportBand& b : m_tpl.bands) {
        add(b.groupBy);
        for (const ReportItem& it : b.items)
            if (it.type == ItemType::Field || it.type == ItemType::Summary)
                add(it.field);
    }
    return out;
}

// The pointers lead into m_tpl, so they must not be kept past a load or setTemplate(). An empty
// name finds nothing; otherwise it would match every unnamed item.
QList<ReportItem*> Report::items(const QString& name)
{
    QList<ReportItem*> out;
    if (name.isEmpty())
        return out;
    for (ReportBand& b : m_tpl.bands)
        for (ReportItem& it : b.items)
            if (it.name == name)
                out << &it;
    return out;
}

QList<const ReportItem*> Report::items(const QString& name) const
{
    QList<const ReportItem*> out;
    if (name.isEmpty())
        return out;
    for (const ReportBand& b : m_tpl.bands)
        for (const ReportItem& it : b.items)
            if (it.name == name)
                out << &it;
    return out;
}

// ----- values ---------------------------------------------------------------

void Report::setTitle(const QString& title)
{
    m_tpl.title = title;
}

bool Report::setParameter(const QString& name, const QVariant& value)
{
    for (ReportParameter& p : m_tpl.parameters) {
        if (p.name == name) {
            // The value is stored as text, so a null variant becomes an empty string. Only the
            // first parameter of that name is set.
            p.value = value.toString();
            return true;
        }
    }
    return false;
}

QString Report::parameter(const QString& name) const
{
    for (const ReportParameter& p : m_tpl.parameters)
        if (p.name == name)
            return p.value;
    return {};
}

bool Report::setItemVisible(const QString& name, bool visible)
{
    const QList<ReportItem*> found = items(name);
    for (ReportItem* it : found)
        it->visible = visible;
    return !found.isEmpty();
}

bool Report::isItemVisible(const QString& name) const
{
    // When several items share the name the first one speaks for them. False also means that no
    // such item exists.
    const QList<const ReportItem*> found = items(name);
    return !found.isEmpty() && found.first()->visible;
}

bool Report::setPicture(const QString& itemName, const QImage& image)
{
    bool any = false;
    for (const ReportItem* it : items(itemName))
        any = any || it->type == ItemType::Picture;
    // A picture needs at least one picture item of that name and an image that could be decoded. A
    // refused call leaves an earlier picture in place.
    if (!any || image.isNull())
        return false;
    m_pictures.insert(itemName, image);
    return true;
}

bool Report::setPicture(const QString& itemName, const QString& filePath)
{
    return setPicture(itemName, imageFromFile(filePath));
}

bool Report::setPictureData(const QString& itemName, const QByteArray& bytes)
{
    // fromData() gives a null image for bytes it cannot decode, which setPicture() refuses.
    return setPicture(itemName, QImage::fromData(bytes));
}

bool Report::setFieldFormat(const QString& field, const QString& format, bool atLeast)
{
    bool any = false;
    for (const ReportBand& b : m_tpl.bands)
        for (const ReportItem& it : b.items)
            if (it.type == ItemType::Field && it.field.compare(field, Qt::CaseInsensitive) == 0) {
                // Stored under the item's own spelling, not the caller's: a call with "price" on
                // items "Price" and "PRICE" makes two entries.
                m_fieldFormats.insert(it.field, format);
                if (atLeast)
                    m_atLeastFields.insert(it.field);
                else
                    m_atLeastFields.remove(it.field);
                any = true;
            }
    return any;
}

bool Report::setItemFormat(const QString& itemName, const QString& format, bool atLeast)
{
    bool any = false;
    for (ReportItem* it : items(itemName)) {
        // This format goes into the template item itself, unlike that of setFieldFormat(). Other
        // item types are passed over and do not count as found.
        if (it->type == ItemType::Summary || it->type == ItemType::Field || it->type == ItemType::Parameter) {
            it->format = format;
            it->formatAtLeast = atLeast;
            any = true;
        }
    }
    return any;
}

// ----- detail rows ------------------------------------------------------------

void Report::setDetailQuery(const QString& sql, const Params& params, Database* db)
{
    // Nothing is read yet: layout() runs the statement each time, so a repeated print shows the
    // data of that moment. db is not owned and must live until then; nullptr stands for conn().
    m_hasQuery = true;
    m_sql = sql;
    m_params = params;
    m_db = db;
    m_rows.clear();
}

void Report::setDetailRows(const QList<QVariantMap>& rows)
{
    // Given rows replace a query set earlier, as a query replaces rows; the last call decides.
    m_hasQuery = false;
    m_rows = rows;
}

void Report::setDetailRows(const QList<QSqlRecord>& records)
{
    m_hasQuery = false;
    m_rows.clear();
    for (const QSqlRecord& r : records)
        m_rows << recordToMap(r);
}

void Report::setDetailRows(QSqlQuery& query)
{
    m_hasQuery = false;
    m_rows.clear();
    // A query that has already been stepped is put back before its first row, so that rows passed
    // earlier are included.
    if (query.isSelect() && query.at() != QSql::BeforeFirstRow)
        query.seek(QSql::BeforeFirstRow);
    while (query.next())
        m_rows << recordToMap(query.record());
}

// ----- output ---------------------------------------------------------------

LaidReport Report::layout()
{
    if (!m_loaded)
        return {};
    // Comes before the query and the copying into LayoutData, so a connected slot can still set
    // parameters, pictures or the detail source for this very output.
    emit initialize();
    if (m_hasQuery) {
        try {
            Database& db = m_db ? *m_db : conn();
            // Emptied before reading, so a failed read leaves no rows of an earlier run behind.
            m_rows.clear();
            for (const QSqlRecord& r : db.rows(m_sql, m_params))
                m_rows << recordToMap(r);
        } catch (const DbError& e) {
            // The failure becomes an empty report with its reason in m_error, which prepare() then
            // tells; DbError does not leave this method.
            m_error = QStringLiteral("报表数据读取失败：%1").arg(e.text());
            return {};
        }
    }
    // Clears what an earlier run left, so that prepare() does not report an old failure for this
    // one.
    m_error.clear();
    LayoutData data;
    data.tpl = m_tpl;
    data.fieldFormats = m_fieldFormats;
    data.atLeastFields = m_atLeastFields;
    data.pictures = m_pictures;
    data.rows = m_rows;
    return layOut(data);
}

bool Report::prepare(LaidReport* out)
{
    if (!m_loaded) {
        // The message grows by the file and by the reason where they are known; a template from
        // bytes has no file to name.
        QString text = QStringLiteral("报表格式无法载入，不能预览或打印。");
        if (!m_source.isEmpty())
            text += QStringLiteral("\n格式文件：%1").arg(m_source);
        if (!m_error.isEmpty())
            text += QStringLiteral("\n%1").arg(m_error);
        emit tell(text);
        return false;
    }
    *out = layout();
    // No pages means failure: either the rows could not be read and m_error says why, or the
    // layout gave nothing.
    if (out->pages.isEmpty()) {
        emit tell(m_error.isEmpty() ? QStringLiteral("报表无法生成。") : m_error);
        return false;
    }
    // With a sink set, notices are gathered there, each text once, instead of being told one by
    // one. Ten reports with the same notice thus leave a single entry.
    if (m_noticeSink) {
        for (const QString& n : std::as_const(out->notices))
            if (!m_noticeSink->contains(n))
                m_noticeSink->append(n);
    } else if (!out->notices.isEmpty()) {
        emit tell(out->notices.join(QStringLiteral("\r\n")));
    }
    return true;
}

void Report::applyPageLayout(QPrinter& printer) const
{
    // Full page puts the painter's origin at the corner of the paper and not at the printer's
    // printable area.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(m_tpl));
    printer.setDocName(m_tpl.title.isEmpty() ? QStringLiteral("报表") : m_tpl.title);
}

bool Report::paintTo(QPrinter& printer, const LaidReport& laid)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paintAll(painter, laid, printer.resolution(), printer.resolution(),
             [&] { return printer.newPage(); });
    // end() has the last word, as the device finishes its output only there.
    return painter.end();
}

bool Report::printTo(QPrinter& printer)
{
    LaidReport laid;
    // Must come before applyPageLayout(): slots on initialize may still change the template that
    // paper and document name are taken from.
    if (!prepare(&laid))
        return false;
    applyPageLayout(printer);
    if (!paintTo(printer, laid)) {
        emit tell(QStringLiteral("打印失败：无法在打印机“%1”上输出。").arg(printer.printerName()));
        return false;
    }
    emit printEnd();
    return true;
}

bool paintPagesOnto(QPainter& painter, QPagedPaintDevice& device, const ReportTemplate& tpl,
                    const LaidReport& laid)
{
    // Set before the page is begun, because a new page layout takes effect with the next page.
    device.setPageLayout(pageLayoutOf(tpl));
    // The first report begins the painter and so gets its first page; a later one asks for a page
    // of its own. Reports of two and three pages in a row give five pages: begin and one new page,
    // then one and two more.
    if (!painter.isActive()) {
        if (!painter.begin(&device))
            return false;
    } else if (!device.newPage()) {
        return false;
    }
    paintAll(painter, laid, device.logicalDpiX(), device.logicalDpiY(), [&] { return device.newPage(); });
    // The painter stays active for the next report, and ending it is left to the caller.
    return painter.isActive();
}

bool Report::printOnto(QPainter& painter, QPagedPaintDevice& device)
{
    LaidReport laid;
    if (!prepare(&laid))
        return false;
    if (!paintPagesOnto(painter, device, m_tpl, laid)) {
        emit tell(QStringLiteral("打印失败：无法输出到打印文档。"));
        return false;
    }
    emit printEnd();
    return true;
}

bool Report::print(bool showDialog, QWidget* parent)
{
    // The redirect goes first, so neither a dialog nor an installed printer is needed, even when
    // showDialog is true.
    if (!g_printRedirect.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(g_printRedirect);
        return printTo(printer);
    }
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    // Only direct printing needs a printer here; with the dialog the user can still choose a file
    // as the target.
    if (!showDialog && printers.isEmpty()) {
        emit tell(QStringLiteral("没有安装打印机，无法打印。请先在系统中添加打印机后再打印。"));
        return false;
    }
    LaidReport laid;
    // Laid out before the dialog opens, so a report that cannot be made is told before the user
    // chooses a printer.
    if (!prepare(&laid))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // A printer object without a name takes the system's default printer, or the first in the list
    // when there is no default.
    if (printer.printerName().isEmpty() && !printers.isEmpty())
        printer.setPrinterName(QPrinterInfo::defaultPrinterName().isEmpty() ? printers.first()
                                                                            : QPrinterInfo::defaultPrinterName());
    applyPageLayout(printer);
    if (showDialog) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        // Cancelling is no failure to report: false without a message and without printEnd.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The dialog resets the paper to the printer's default (Letter for a
        // PDF file); the template's paper holds, as in the preview.
        applyPageLayout(printer);
    }
    if (!paintTo(printer, laid)) {
        emit tell(QStringLiteral("打印失败：无法在打印机“%1”上输出。").arg(printer.printerName()));
        return false;
    }
    emit printEnd();
    return true;
}

bool Report::preview(QWidget* parent)
{
    // Laid out once for the whole dialog: repaints and the print button use the same pages, so
    // paper shows what the preview showed.
    LaidReport laid;
    if (!prepare(&laid))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    applyPageLayout(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_tpl.title.isEmpty() ? QStringLiteral("打印预览") : m_tpl.title);
    // The dialog paints through the same signal for its preview pages and
    // when its print button sends the report to the printer; only the latter
    // paints on the printer's own engine.
    bool printed = false;
    // The slot refers to local variables; they outlive it because exec() returns only when the
    // dialog is closed.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) {
        QPainter painter;
        if (!painter.begin(p))
            return;
        // Asked after begin(), as the painter has an engine only while it is active.
        const bool previewing = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture;
        paintAll(painter, laid, p->resolution(), p->resolution(), [&] { return p->newPage(); });
        if (painter.end() && !previewing)
            printed = true;
    });
    dialog.exec();
    if (printed)
        emit printEnd();
    // True means the preview was shown, whether or not anything was printed from it.
    return true;
}

bool Report::exportPdf(const QString& filePath)
{
    LaidReport laid;
    if (!prepare(&laid))
        return false;
    QPdfWriter writer(filePath);
    // paintAll() scales by this resolution: 210 mm of paper are about 4961 dots at 600 dpi.
    writer.setResolution(600);
    writer.setPageLayout(pageLayoutOf(m_tpl));
    writer.setTitle(m_tpl.title);
    writer.setCreator(QStringLiteral("OrleskNote"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        emit tell(QStringLiteral("无法写入文件“%1”。").arg(filePath));
        return false;
    }
    paintAll(painter, laid, writer.resolution(), writer.resolution(), [&] { return writer.newPage(); });
    if (!painter.end()) {
        emit tell(QStringLiteral("无法写入文件“%1”。").arg(filePath));
        return false;
    }
    // An export does not emit printEnd; that signal is kept for the printing methods.
    return true;
}

void Report::setPrintRedirect(const QString& pdfFilePath)
{
    g_printRedirect = pdfFilePath;
}

QString Report::printRedirect()
{
    return g_printRedirect;
}

QByteArray defaultDeliveryNoteTemplate()
{
    // Must run before the ":/" path is opened, which is found only once the resource is
    // registered.
    initReportResources();
    QFile f(QStringLiteral(":/orl/report/templates/delivery-note.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace orl::report
