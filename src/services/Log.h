#pragma once
#include <QDateTime>
#include <QString>

namespace orl {

// Appends one diagnostic line to Log/YYYYMMDD.log in the program folder (one
// file per day), in GBK, ended by CR LF:
//   Log:<formName>, <procName> [<detail>] [yyyy-MM-dd hh:mm:ss]
// The Log folder is created when missing; the file is locked while the line is
// written and closed afterwards. Any failure loses the entry silently; the
// result is always true. The two further texts are accepted and ignored.
bool write_log(const QString& formName, const QString& procName, const QString& detail,
               const QString& unused1 = QString(), const QString& unused2 = QString());

// The same entry stamped with the given time (which also picks the day's file).
bool writeLogAt(const QDateTime& when, const QString& formName, const QString& procName,
                const QString& detail);

// The file an entry at the given time goes to.
QString logFilePath(const QDateTime& when);

} // namespace orl
