#pragma once
#include <QString>
#include <functional>

namespace orl {

// Checks, without writing it, that file is a database of this program: it
// is as long as its header states (databaseFileShape), opens read-only,
// passes PRAGMA quick_check and holds the tables 版本号 (with its row) and
// 用户表, and every table of the current version when it records that
// version. False with the reason otherwise: an incomplete or damaged backup
// is named as such in one sentence (what SQLite found goes to the log), a
// file of another kind as not a backup of this program. The version it
// records goes to *version.
bool checkBackupFile(const QString& file, QString* error, QString* version = nullptr);

// Puts the backup file in the place of the database file dbFile without
// ever losing the live database:
//  0. a backup shorter than its header states is refused as incomplete
//     before anything else is done;
//  1. the backup is opened read-only and must hold 版本号 and 用户表 (and
//     every table of the current version when it records that version); its
//     pages are copied beside dbFile, and that copy is brought to the
//     current schema (a backup of an older version is migrated, views and
//     indexes are made); when that fails the restore is refused and nothing
//     of the live database has been touched;
//  2. the old file is kept as dbFile + ".before-restore";
//  3. the copy passes one PRAGMA quick_check, every connection on dbFile is
//     closed, no -wal/-shm is left and the folder is flushed, and the copy
//     is renamed over dbFile (flushed);
//  4. reconnect() opens the program's connection again; then the kept old
//     file is removed and the folder flushed.
// Any failure puts the old database back and reconnects to it. A kept file
// already there (a restore that could not put the old file back) refuses
// the restore: it may be the only copy. A full disk is named as such.
// False with the reason; *reconnected tells whether the program has a
// connection again. What an interrupted restore left beside dbFile is
// removed first.
bool restoreDatabase(const QString& backupFile, const QString& dbFile, const std::function<bool()>& reconnect,
                     QString* error, bool* reconnected = nullptr);

// Removes the temporary files a restore ended by a crash or a kill left
// beside dbFile (the copy being prepared and its unfinished parts). The kept
// old database is left to settleKeptDatabase.
void removeRestoreLeftovers(const QString& dbFile);

// At start-up: the old database a restore kept beside dbFile goes when
// dbFile opens and passes PRAGMA quick_check at the current schema (written
// to the log); otherwise it stays, and the text returned says so and names
// it. Empty when nothing is kept or it went.
QString settleKeptDatabase(const QString& dbFile);

} // namespace orl
