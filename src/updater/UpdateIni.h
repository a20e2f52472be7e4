#pragma once
#include <QString>

namespace orl {

// Reads section "Version" of the exchange file the main program writes
// (default: update.ini beside the program): "程序版本号" and "数据库版本".
// A missing file or key reads as "", and a value ends at its first NUL.
// Like the 8-bit profile reader, a value is cut to its first 255 bytes in
// the system's code page.
void read_update_ini(QString& programVersion, QString& databaseVersion, const QString& iniPath = QString());

} // namespace orl
