#pragma once
#include <QString>

struct sqlite3;

namespace orl {
class Database;

// True when target names the database file itself, one of the side files
// SQLite keeps beside it (-journal, -wal, -shm) or its lock file. A backup
// must never be written there: it would overwrite or corrupt the live
// database, or let a second copy of the program open it.
bool isDatabaseOrJournal(const QString& databaseFile, const QString& target);

// How a copy of a database was made: the file by the kernel, or page by
// page through SQLite's online backup API.
enum class CopyMethod { WholeFile, Pages };

// Copies the committed state of the database open on source (one snapshot,
// also while another connection holds a write transaction open) into the
// new file scratch, in the source's own journal mode, not flushed. The
// kernel copies the file when the file alone holds that snapshot and stays
// unchanged while it is read (the log folded in and empty; see Backup.cpp);
// otherwise the pages are copied through SQLite's online backup API. False
// with the reason in *error; *method tells which way was taken.
// Trade: the kernel copy is a second way to keep right beside the backup API
// alone, kept because page by page took about twice a plain copy + fsync of
// the five-year file (433 MB: 11 s against 5 s on a loaded machine; bench_backup).
[[nodiscard]] bool copyDatabase(sqlite3* source, const QString& scratch, QString* error = nullptr, CopyMethod* method = nullptr);

// Sets the journal mode ("DELETE", "WAL") of a copy that is not in place
// yet, without waiting for the disk: the rename that puts it in place
// flushes it (durableRename). False with the reason in *error.
[[nodiscard]] bool setJournalModeUnflushed(const QString& file, const char* mode, QString* error = nullptr);

// Copies the database open on source into target (see copyDatabase) as a
// file on its own in rollback-journal mode. The copy is built in a
// temporary file beside target and renamed over it only when complete and
// flushed, so a failed backup leaves an existing target untouched. Refuses
// the database file itself or its journal as target. Returns false with the
// reason in *error.
[[nodiscard]] bool backupDatabase(Database& source, const QString& target, QString* error = nullptr);
[[nodiscard]] bool backupDatabase(sqlite3* source, const QString& sourceFile, const QString& target,
                                  QString* error = nullptr, CopyMethod* method = nullptr);
// The same for a database file that is not open in this program.
[[nodiscard]] bool backupDatabaseFile(const QString& sourceFile, const QString& target, QString* error = nullptr);

// What a database file's size and its first 100 bytes prove, read without
// SQLite (which reads the missing tail of a file cut short as zeros and may
// find nothing wrong):
//  NotDatabase: no SQLite header (another kind of file);
//  Incomplete: empty, cut inside its header, shorter than the pages its
//    header states (or not a whole number of pages when the header states
//    none), or beside a journal of a write that never finished;
//  Damaged: a header no SQLite wrote, or longer than the pages it states.
// *detail says what was found, for the log.
enum class FileShape { Whole, NotDatabase, Incomplete, Damaged };
FileShape databaseFileShape(const QString& file, QString* detail = nullptr);

// Removes the unfinished copies that backups ended by a crash or a kill left
// in folder: the hidden ".<name>.<id>.part" files that a backup writes
// before it renames the copy into place, with their -journal, -wal and
// -shm, also those whose copy is already gone.
void removeUnfinishedBackups(const QString& folder);

} // namespace orl
