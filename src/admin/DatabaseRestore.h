#pragma once
#include <QString>
#include <functional>

namespace orl {

// Checks, without writing it, that file is a database of this program: it
// opens as SQLite read-only, passes PRAGMA quick_check and holds the tables
// 版本号 (with its row) and 用户表. False with the reason otherwise.
bool checkBackupFile(const QString& file, QString* error);

// Puts the backup file in the place of the database file dbFile without
// ever losing the live database:
//  1. the backup is opened read-only and must hold 版本号 and 用户表; its
//     pages are copied beside dbFile;
//  2. the old file is kept as dbFile + ".before-restore";
//  3. the copy passes quick_check, every connection on dbFile is closed,
//     no -wal/-shm is left, and the copy is renamed over dbFile;
//  4. reconnect() opens the program's connection again.
// Any failure puts the old database back and reconnects to it; the kept
// copy is removed once the restored database is connected. False with the
// reason; *reconnected tells whether the program has a connection again.
bool restoreDatabase(const QString& backupFile, const QString& dbFile, const std::function<bool()>& reconnect,
                     QString* error, bool* reconnected = nullptr);

} // namespace orl
