#include "services/CompanyHeader.h"

#include "platform/db/Database.h"
#include "platform/paths/AppFolder.h"
#include "platform/report/Report.h"
#include "services/FolderServices.h"

namespace orl {

QString companyLogoFile()
{
    return tempPath(QStringLiteral("pictemp"));
}

bool writeCompanyLogo(Database& db)
{
    try {
        const QList<QSqlRecord> rows =
            db.rows(QStringLiteral("SELECT 公司标志 FROM DT_公司资料 WHERE 序号 = ?"), {1});
        if (rows.isEmpty())
            return false;
        const QVariant logo = rows.first().value(0);
        writeWholeFile(companyLogoFile(), logo.toByteArray());
        return !logo.isNull();
    } catch (const DbError&) {
        return false; // the job prints without a logo
    }
}

std::optional<QSqlRecord> setCompanyHeader(Database& db, report::Report& report, const QString& pictureItem)
{
    QList<QSqlRecord> rows;
    try {
        rows = db.rows(QStringLiteral("SELECT * FROM DT_公司资料 WHERE 序号 = ?"), {1});
    } catch (const DbError&) {
        return std::nullopt; // printed with the template's own header
    }
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord& c = rows.first();
    const auto text = [&c](const char* column) { return valueText(c, QString::fromUtf8(column)); };
    if (!c.value(QStringLiteral("公司全称")).isNull())
        report.setParameter(QStringLiteral("公司名称"), text("公司全称"));
    report.setParameter(QStringLiteral("公司地址"), QStringLiteral("地址：") + text("地址"));
    report.setParameter(QStringLiteral("公司联系方式"),
                        QStringLiteral("电话：") + text("电话") + QStringLiteral(" 传真：") + text("传真"));
    if (!c.value(QStringLiteral("公司标志")).isNull())
        report.setPicture(pictureItem, companyLogoFile());
    return c;
}

} // namespace orl
