#pragma once
#include <QSqlRecord>
#include <QString>
#include <optional>

namespace orl {
class Database;
namespace report {
class Report;
}

// The user's company as every print job heads it: the row 序号 = 1 of
// DT_公司资料 and its logo.

// "pictemp" in the process's temporary folder: the logo file of the jobs.
QString companyLogoFile();

// Writes the company logo to companyLogoFile(), replacing the file whole so
// a logo removed since the last job does not linger. True when the file now
// holds what the company row holds (no row or no logo: an empty file).
// False when the file could not be written or the row could not be read:
// the reason in *error, and the file of an earlier job is removed, so that
// no other company's logo prints; the job then stops without printing.
[[nodiscard]] bool writeCompanyLogo(Database& db, QString* error = nullptr);

// Sets the parameters 公司名称 (公司全称; a Null leaves the template's
// value), 公司地址 ("地址：" + 地址) and 公司联系方式 ("电话：" + 电话 +
// " 传真：" + 传真), and loads companyLogoFile() into the picture item when
// the row has a logo. Answers the company row for callers that set more;
// nullopt (nothing set) when there is no row or the query fails.
std::optional<QSqlRecord> setCompanyHeader(Database& db, report::Report& report, const QString& pictureItem);

} // namespace orl
