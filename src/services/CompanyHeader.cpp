/*
 * Supplies the company data that heads a printed report. The two steps meet in the logo file:
 * writeCompanyLogo() puts the picture there, and setCompanyHeader() passes on only its path, so
 * the logo must be written first.
 */
#include "services/CompanyHeader.h"

#include "platform/db/Database.h"
#include "platform/paths/AppFolder.h"
#include "platform/report/Report.h"
#include "services/FolderServices.h"

#include <QDir>
#include <QFile>

namespace orl {

QString companyLogoFile()
{
    return tempPath(QStringLiteral("pictemp"));
}

bool writeCompanyLogo(Database& db, QString* error)
{
    QString why;
    try {
        const QList<QSqlRecord> rows =
            db.rows(QStringLiteral("SELECT 公司标志 FROM DT_公司资料 WHERE 序号 = ?"), {1});
        // A missing row and a Null logo both become an empty array, which is still written and so
        // replaces the logo of an earlier job.
        const QByteArray logo = rows.isEmpty() ? QByteArray() : rows.first().value(0).toByteArray();
        if (writeWholeFile(companyLogoFile(), logo, &why))
            return true;
        why = QStringLiteral("公司标志无法写入临时文件“%1”：%2").arg(QDir::toNativeSeparators(companyLogoFile()), why);
    } catch (const DbError& e) {
        why = QStringLiteral("公司标志读取失败：%1").arg(e.text());
    }
    // What an earlier job left there is another logo, or another company's.
    QFile::remove(companyLogoFile());
    // Both failures, reading and writing, end here with their reason in why; a caller that passes
    // no error gets only the false.
    if (error)
        *error = why;
    return false;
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
    // Tests the row, not the file: with a Null logo the picture item is left as the template has
    // it.
    if (!c.value(QStringLiteral("公司标志")).isNull())
        report.setPicture(pictureItem, companyLogoFile());
    // c refers into the local rows, so the caller gets a copy that outlives them.
    return c;
}

} // namespace orl
