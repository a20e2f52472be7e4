#pragma once
#include <QString>

namespace orl {
class Database;

// Program-wide state shared by every window.
struct MainState {
    QString strYongHuID;    // id of the logged-in operator
    QString strYongHuMing;  // name of the logged-in operator
    QString strMiMa;        // password of the logged-in operator (kept, unread)
    QString strTemplatePath; // print-template folder: program folder + template888/
};
MainState& mainState();

// The operator id read as a number equals 1.
bool isAdministrator(const QString& yongHuId);
bool currentIsAdministrator();

// Takes this process's lock on db.mdb beside the program (or on file), held
// until releaseDatabaseLock or the end of the process; a lock on another file
// is given up first. When another copy holds it, shows
// "程序已在运行，同一个数据库不能同时打开两份。" (错误提示, exclamation) and
// returns false without touching the database file. waitMs > 0 keeps trying
// that long first (the updater, started by a main program that is ending);
// heldText replaces the message then shown.
bool lockDatabase(const QString& file = QString(), int waitMs = 0, const QString& heldText = QString());
void releaseDatabaseLock();

// Warns (提示, exclamation) when the database records a schema version newer
// than this program knows; the program goes on either way.
void warnIfDatabaseNewer(Database& db);

// Reads the schema version of file without writing to it (read-only, no
// journal switch). When the database records a version older than this
// program's schema, tells the user which versions they are and that the
// program update brings the database up to date (提示, exclamation) and
// returns false: the program must not write to it. Any other file passes;
// opening it reports what is wrong with it.
bool checkDatabaseNotOlder(const QString& file);
// The text of that message for a database at databaseVersion.
QString olderDatabaseText(const QString& databaseVersion);

// (Re)opens the one connection to db.mdb beside the program. On failure shows
// "出错:MainModule.frm，过程：conn_access,<reason>" and returns false.
bool conn_access();

// Advances the counter row of 自动编号 and returns its new value. A missing
// counter row is inserted, so the counter never hands out the same value twice.
int getNewID(Database& db);

} // namespace orl
