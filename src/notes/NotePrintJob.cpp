#include "notes/NotePrintJob.h"

#include "notes/FormatStore.h"
#include "platform/db/Database.h"
#include "platform/paths/AppFolder.h"
#include "platform/prompt/Prompt.h"
#include "services/CompanyHeader.h"
#include "services/MainModule.h"
#include "services/PrintQueries.h"
#include "services/Settings.h"
#include "services/StateStamps.h"

#include <tuple>

#include <QHash>
#include <QSet>

namespace orl {

using report::ItemType;
using report::Report;

NotePrintJob::NotePrintJob(Database& db, const QString& danHao, const QString& geShi, bool hidePrices,
                           QObject* parent)
    : QObject(parent),
      m_db(db),
      m_danHao(danHao.trimmed()),
      m_geShi(geShi),
      m_hidePrices(hidePrices),
      m_folder(mainState().strTemplatePath),
      m_source(QStringLiteral("SongHuoDan2"))
{
    connect(&m_report, &Report::initialize, this, &NotePrintJob::onInitialize);
    connect(&m_report, &Report::printEnd, this, &NotePrintJob::onPrintEnd);
    connect(&m_report, &Report::tell, this, [this](const QString& text) {
        if (m_messages)
            m_messages->append(text);
        else
            warn(text, QStringLiteral("提示"));
    });
}

void NotePrintJob::fail(const QString& procedure, const QString& text)
{
    if (m_messages)
        m_messages->append(text);
    else
        showError(m_source, procedure, text);
}

NotePrintJob::~NotePrintJob() = default;

bool NotePrintJob::prepare()
{
    if (m_prepared)
        return m_report.isLoaded();
    m_prepared = true;
    QString logoError;
    if (!load_logo(&logoError)) {
        fail(QStringLiteral("DaYin"), logoError + QStringLiteral("，没有打印。"));
        return false;
    }

    // A format that cannot be loaded must not print a blank sheet and must
    // not count as printed, so it stops the job here with a message.
    const QString path = workingFilePath(m_folder, m_geShi);
    if (path.isEmpty()) {
        fail(QStringLiteral("DaYin"), QStringLiteral("打印格式“%1”不是有效的格式名称，没有打印。").arg(m_geShi));
        return false;
    }
    if (!m_report.loadFromFile(path)) {
        fail(QStringLiteral("DaYin"),
             QStringLiteral("打印格式“%1”无法载入，没有打印。%2").arg(m_geShi, m_report.errorString()));
        return false;
    }
    m_report.setDetailQuery(getDaYinSQLForNote(!m_hidePrices), {m_danHao}, &m_db);
    return true;
}

bool NotePrintJob::load_logo(QString* error)
{
    return m_logoWritten || writeCompanyLogo(m_db, error);
}

void NotePrintJob::onInitialize()
{
    if (const auto company = setCompanyHeader(m_db, m_report, QStringLiteral("LOGOIMAGE"))) {
        const QSqlRecord& c = *company;
        // A Null column leaves the template's own value in place.
        const auto single = [&](const char* param, const char* column) {
            const QVariant v = c.value(QString::fromUtf8(column));
            if (!v.isNull())
                m_report.setParameter(QString::fromUtf8(param), v.toString());
        };
        m_report.setTitle(QStringLiteral("送货单"));
        single("公司简称", "公司简称");
        single("公司英文名", "英文名");
        single("公司电话", "电话");
        single("公司传真", "传真");
        single("公司邮箱", "邮箱");
        single("公司主页", "主页");
    }

    const QString amountFormat = getGeShi(m_db, QStringLiteral("金额格式"));
    const QHash<QString, QString> formats{{QStringLiteral("数量"), getGeShi(m_db, QStringLiteral("数量格式"))},
                                          {QStringLiteral("单价"), getGeShi(m_db, QStringLiteral("单价格式"))},
                                          {QStringLiteral("金额"), amountFormat}};
    // 数量 and 单价 never print fewer decimals than delivered and agreed.
    const auto atLeast = [](const QString& field) { return field != QLatin1String("金额"); };
    for (auto f = formats.cbegin(); f != formats.cend(); ++f)
        m_report.setFieldFormat(f.key(), f.value(), atLeast(f.key()));
    // A total reads as its column does: 25.5 + 54 under "#0" prints "79.5"
    // beside the lines' "25.5" and "54", not the template's own "79.50".
    QList<std::tuple<QString, QString, bool>> totals;
    for (const report::ReportBand& band : m_report.reportTemplate().bands)
        for (const report::ReportItem& item : band.items)
            if (item.type == ItemType::Summary && item.function == report::SummaryFunction::Sum
                && !item.name.isEmpty() && formats.contains(item.field))
                totals.append({item.name, formats.value(item.field), atLeast(item.field)});
    for (const auto& [name, format, min] : std::as_const(totals))
        m_report.setItemFormat(name, format, min);
    m_report.setItemFormat(QStringLiteral("小写金额值"), amountFormat);

    if (m_hidePrices)
        hidePriceItems();
}

void NotePrintJob::hidePriceItems()
{
    // The query without prices has no 单价 or 金额, so items that show them
    // would print empty cells and a total of zero; a format chosen with
    // "不显示单价" leaves them out instead, with the captions of the shipped
    // templates.
    QSet<QString> names{QStringLiteral("大写金额值"), QStringLiteral("单价标题"), QStringLiteral("金额标题"),
                        QStringLiteral("大写金额标签")};
    for (const report::ReportBand& band : m_report.reportTemplate().bands) {
        for (const report::ReportItem& item : band.items) {
            const bool price = (item.type == ItemType::Field || item.type == ItemType::Summary)
                               && (item.field == QStringLiteral("单价") || item.field == QStringLiteral("金额"));
            if ((price || item.type == ItemType::Capitals) && !item.name.isEmpty())
                names.insert(item.name);
        }
    }
    for (const QString& name : names)
        m_report.setItemVisible(name, false);
}

void NotePrintJob::onPrintEnd()
{
    try {
        const QVariant state =
            m_db.scalar(QStringLiteral("select 单据状态 from T_开单_主信息 where 送货单号 = ?"), {m_danHao});
        if (state.isValid() && state.toString() == zhuangtai::WeiDaYin) {
            up_ZhuangTai(m_db, zhuangtai::YiDaYin, m_danHao);
            emit stateChanged(m_danHao, zhuangtai::YiDaYin);
        }
    } catch (const StampError& e) {
        // The note keeps its state; the print itself has happened.
        m_markFailed = true;
        if (m_messages)
            m_messages->append(e.text());
        else
            showError(StampError::source(), e.procedure(), e.text());
    } catch (const DbError& e) {
        m_markFailed = true;
        fail(QStringLiteral("Report_PrintEnd"), e.text());
    }
}

bool NotePrintJob::preview(QWidget* parent)
{
    if (!prepare())
        return false;
    return m_report.preview(parent);
}

bool NotePrintJob::print(bool showDialog, QWidget* parent)
{
    if (!prepare())
        return false;
    // Without a printer, printing straight away is refused with a message by
    // the report; the printer dialog still offers printing to a PDF file.
    return m_report.print(showDialog, parent);
}

bool NotePrintJob::printOnto(QPainter& painter, QPagedPaintDevice& device)
{
    if (!prepare())
        return false;
    return m_report.printOnto(painter, device);
}

bool NotePrintJob::exportPdf(const QString& filePath)
{
    if (!prepare())
        return false;
    return m_report.exportPdf(filePath);
}

} // namespace orl
