#include "notes/BatchPrint.h"

#include "notes/NotePrintJob.h"
#include "notes/PrinterService.h"
#include "platform/report/Report.h"

namespace orl {

QString DefaultPrinterTarget::unusableReason()
{
    if (printerService().printers().isEmpty())
        return QStringLiteral("没有安装打印机，不能批量打印。\r\n请先在系统中添加打印机，"
                              "再用“设置默认打印机”选定批量打印所用的打印机。");
    return QString();
}

bool DefaultPrinterTarget::print(NotePrintJob& job, QWidget* parent, QString* error)
{
    // The job has already told the user what went wrong with the printer.
    if (job.print(false, parent))
        return true;
    if (error)
        *error = QStringLiteral("打印机没有完成打印");
    return false;
}

PdfFileTarget::PdfFileTarget(const QString& filePath) : m_path(filePath) {}

PdfFileTarget::~PdfFileTarget()
{
    if (m_painter.isActive())
        m_painter.end();
}

QString PdfFileTarget::unusableReason()
{
    return m_path.isEmpty() ? QStringLiteral("没有指定打印文件，不能批量打印。") : QString();
}

bool PdfFileTarget::print(NotePrintJob& job, QWidget*, QString* error)
{
    if (!m_writer) {
        m_writer = std::make_unique<QPdfWriter>(m_path);
        m_writer->setResolution(600);
        m_writer->setCreator(QStringLiteral("OrleskNote"));
        m_writer->setTitle(QStringLiteral("批量打印"));
    }
    if (job.printOnto(m_painter, *m_writer))
        return true;
    if (error)
        *error = QStringLiteral("无法写入打印文件“%1”").arg(m_path);
    return false;
}

bool PdfFileTarget::finish(QString* error)
{
    if (!m_painter.isActive() || m_painter.end())
        return true;
    if (error)
        *error = QStringLiteral("打印文件“%1”没有写完").arg(m_path);
    return false;
}

std::unique_ptr<BatchPrintTarget> defaultBatchTarget()
{
    const QString redirect = report::Report::printRedirect();
    if (!redirect.isEmpty())
        return std::make_unique<PdfFileTarget>(redirect);
    return std::make_unique<DefaultPrinterTarget>();
}

BoundSql batchListQuery(const QStringList& states)
{
    if (states.isEmpty())
        return {};
    QStringList marks;
    Params params;
    for (const QString& s : states) {
        marks << QStringLiteral("?");
        params << s.trimmed();
    }
    return {QStringLiteral("SELECT 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单日期, 单据状态 "
                           "FROM DV_送货单列表 WHERE 单据状态 IN (%1) ORDER BY 序号 DESC")
                .arg(marks.join(QLatin1Char(','))),
            params};
}

BatchPrintResult BatchPrinter::run(const QStringList& danHaos, const QString& geShi, bool hidePrices,
                                   QWidget* parent)
{
    BatchPrintResult result;
    for (int i = 0; i < danHaos.size(); ++i) {
        const QString& n = danHaos.at(i);
        if (onNote)
            onNote(i, int(danHaos.size()), n);
        NotePrintJob job(m_db, n, geShi, hidePrices);
        job.setSource(m_source);
        if (onStateChanged)
            QObject::connect(&job, &NotePrintJob::stateChanged, [this](const QString& d, const QString& s) {
                onStateChanged(d, s);
            });
        QString why;
        if (!m_target.print(job, parent, &why)) {
            result.failedAt = i;
            result.error = why;
            break;
        }
        ++result.printed;
    }
    QString why;
    if (!m_target.finish(&why) && result.error.isEmpty()) {
        result.failedAt = int(danHaos.size());
        result.error = why;
    }
    return result;
}

} // namespace orl
