#pragma once
#include <QString>

namespace orl {

// The text before its first NUL character; the whole text when it has none.
QString trim_nul(const QString& text);

// Reads section "Version" of the exchange file the main program writes
// (default: update.ini beside the program): "程序版本号" and "数据库版本".
// A missing file or key reads as "". Like the 8-bit profile reader, a value
// is cut to its first 255 bytes in the system's code page.
void read_update_ini(QString& programVersion, QString& databaseVersion, const QString& iniPath = QString());

} // namespace orl
