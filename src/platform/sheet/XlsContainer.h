#pragma once
#include <QByteArray>
#include <QString>

namespace orl {

// The workbook stream of an .xls file: "Workbook" (Excel 97 and later) or
// "Book" (Excel 95) in its compound-file container, read whole. A container
// that is damaged, looped or cut short is refused, never read as empty.
// An encrypted workbook (a password) is refused with encryptedWorkbookText().
[[nodiscard]] bool readXlsWorkbookStream(const QString& file, QByteArray* out, QString* error);

// "EXCEL文件设有密码，无法读取"
QString encryptedWorkbookText();

} // namespace orl
