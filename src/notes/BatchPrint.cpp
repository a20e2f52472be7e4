#include "notes/BatchPrint.h"

#include "notes/NotePrintJob.h"
#include "notes/PrinterService.h"
#include "platform/db/BoundSql.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"
#include "services/CompanyHeader.h"

#include <QElapsedTimer>
#include <optional>

namespace orl {

QString DefaultPrinterTarget::unusableReason()
{
    return noPrinterReason(printerService(), QStringLiteral("不能批量打印"),
                           QStringLiteral("\r\n请先在系统中添加打印机，再用“设置默认打印机”选定批量打印所用的打印机。"));
}

bool DefaultPrinterTarget::print(NotePrintJob& job, QWidget* parent, QString* error)
{
    // What went wrong with the printer is among the job's messages.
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
    Params params;
    for (const QString& s : states)
        params << s.trimmed();
    return {QStringLiteral("SELECT 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单日期, 单据状态 "
                           "FROM DV_送货单列表 WHERE 单据状态 IN (%1) ORDER BY 序号 DESC")
                .arg(placeholders(params.size())),
            params};
}

BatchPrintResult BatchPrinter::run(const QStringList& danHaos, const QString& geShi, bool hidePrices,
                                   QWidget* parent)
{
    BatchPrintResult result;
    // One logo file serves every note of the batch; without it no note
    // prints (another company's logo could be left in its place).
    if (!writeCompanyLogo(m_db, &result.error)) {
        if (!danHaos.isEmpty())
            result.failedAt = 0;
        return result;
    }

    // The marks of the notes printed within a short time go into one
    // transaction: a commit per note would wait for the disk once per note.
    // A printed note is reported marked only once its mark is committed.
    std::optional<Transaction> group;
    QElapsedTimer groupAge;
    QList<QPair<QString, QString>> marked;
    const auto commitGroup = [&]() -> bool {
        if (!group)
            return true;
        try {
            group->commit();
        } catch (const DbError& e) {
            group.reset();
            marked.clear();
            result.error = QStringLiteral("打印后的单据状态没有保存（%1）").arg(e.text());
            return false;
        }
        group.reset();
        if (onStateChanged)
            for (const auto& [n, state] : marked)
                onStateChanged(n, state);
        marked.clear();
        return true;
    };

    for (int i = 0; i < danHaos.size(); ++i) {
        const QString& n = danHaos.at(i);
        if (onNote)
            onNote(i, int(danHaos.size()), n);
        try {
            if (!group) {
                group.emplace(m_db);
                groupAge.start();
            }
        } catch (const DbError& e) {
            result.failedAt = i;
            result.error = e.text();
            break;
        }
        NotePrintJob job(m_db, n, geShi, hidePrices);
        job.setSource(m_source);
        job.setLogoWritten();
        // Told once after the batch, not per note while the group is open.
        job.report().setNoticeSink(&result.notices);
        QStringList told;
        job.collectMessages(&told);
        QObject::connect(&job, &NotePrintJob::stateChanged,
                         [&marked](const QString& d, const QString& s) { marked.append({d, s}); });
        QString why;
        if (!m_target.print(job, parent, &why)) {
            result.failedAt = i;
            result.error = told.isEmpty() ? why : told.join(QStringLiteral("；"));
            break;
        }
        if (job.markFailed() || !m_db.inTransaction()) {
            // A failed mark rolls the group back: those notes printed but
            // are not marked, and the batch stops here.
            group.reset();
            marked.clear();
            result.failedAt = i;
            result.error = told.isEmpty() ? QStringLiteral("打印后的单据状态没有保存")
                                          : QStringLiteral("打印后的单据状态没有保存：") + told.join(QStringLiteral("；"));
            break;
        }
        ++result.printed;
        if (groupAge.elapsed() >= kGroupMs && !commitGroup()) {
            result.failedAt = i;
            break;
        }
    }
    if (!commitGroup() && result.failedAt < 0)
        result.failedAt = int(danHaos.size());
    QString why;
    if (!m_target.finish(&why) && result.failedAt < 0) {
        result.failedAt = int(danHaos.size());
        result.error = why;
    }
    return result;
}

} // namespace orl
