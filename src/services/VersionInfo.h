#pragma once
#include <QString>
#include <optional>

// The program's version (major.minor.revision). The build may pass its own
// with -DORL_PROGRAM_VERSION="x.y.z"; this is the one place it is fixed.
#ifndef ORL_PROGRAM_VERSION
#define ORL_PROGRAM_VERSION "2.2.969"
#endif

namespace orl {
class Database;

// "2.2.969": shown in the main window's banner and written to update.ini.
QString programVersion();

// The newest schema version this program knows ("2.4"): the schema module
// builds and migrates to it, start-up warns about a newer database.
QString knownDatabaseVersion();

// The schema version: BanBenHao of the first row of 版本号; nullopt when the
// table gives no row, the value is Null or the query fails.
std::optional<QString> databaseVersion(Database& db);

// A recorded version as the messages name it; a database that records none
// predates 2.0.
QString databaseVersionName(const QString& version);

// Writes the exchange file (default: update.ini in the program folder):
// section "Version", key "程序版本号" = programVersion, key "数据库版本" =
// databaseVersion, or the key removed when it is nullopt. Other sections and
// keys stay as they are; a file whose values are already these is not
// rewritten. Never shows a message; false when the file could not be written.
bool write_update_ini(const QString& programVersion, const std::optional<QString>& databaseVersion,
                      const QString& iniPath = QString());

// Records both versions for the updater; run once when the main window loads.
void save_version_info(Database& db);

// Compares two version texts (blanks at the ends ignored) component by
// component as numbers: negative when a is older than b, 0 when equal,
// positive when newer. "2.10" is newer than "2.2"; a missing component counts
// as 0 ("2.4" equals "2.4.0"); the empty text (no version) is older than any
// other; components that are not numbers compare as texts after the numbers.
int compareVersions(const QString& a, const QString& b);

} // namespace orl
