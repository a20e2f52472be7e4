#pragma once
#include <QString>
#include <QFileDevice>
#include <QStringList>
#include <functional>

// The rules for putting files in the place of a database file. With WAL the
// database file alone is not the database while a connection is open or
// after a crash: its log (-wal, with the index -shm) may hold committed
// pages. So the program never renames or replaces db.mdb by file operations
// while a connection is open, and copies it by file operations only inside a
// read transaction while the log is empty (backups, see Backup.h). Before
// another file takes its place every connection is closed and no log is
// left that SQLite could apply to the new file. Restore and compaction go
// through replaceDatabaseFile.

namespace orl {

class Database;

// The side files SQLite keeps beside a database: -wal, -shm, -journal.
QStringList databaseSideFiles(const QString& file);

// Removes a database file and the side files SQLite keeps beside it.
void removeDatabaseFile(const QString& file);

// What PRAGMA quick_check finds wrong with an open database, joined with
// ';'; empty when it answers "ok". One statement on one connection: SQLite
// checks its own file. Throws DbError when the check cannot run.
QString quickCheckProblems(Database& db);

// True when the file must not be written: no write bit in its permissions
// or no write access for this process. Read from the bits, so it also holds
// for root, whom the file system lets write anyway.
bool isReadOnlyFile(const QString& file);

// Closes every connection of this process on file (the last close folds the
// log into the file) and makes sure no side file is left. A log that a crash
// left behind is folded in first; one that cannot be folded in because the
// file is not a database is removed. The folder is flushed last, so the
// log's removal is on the disk before any rename that follows: a log that
// came back after a power cut would be applied to the file renamed in. False
// with the reason when a log with content stays (another program holds the
// file open).
[[nodiscard]] bool releaseDatabaseFile(const QString& file, QString* error = nullptr);

// Puts replacement (a finished temporary file in the same folder) in the
// place of file: refuses a read-only file, checks the replacement with one
// PRAGMA quick_check, releases file (see above), gives the replacement the
// file's permissions and renames it over file in one step, so the database
// file is never missing. On failure file stays as it was and replacement is
// left to the caller.
[[nodiscard]] bool replaceDatabaseFile(const QString& file, const QString& replacement, QString* error = nullptr);

// Writes a file's data and the folder entry naming it to the disk (fsync),
// so a rename that follows cannot leave a name over an empty or partial
// file after a power cut. False with the reason when the system refuses.
[[nodiscard]] bool flushFile(const QString& file, QString* error = nullptr);
[[nodiscard]] bool flushFolder(const QString& folder, QString* error = nullptr);

// Flushes replacement, renames it over file and flushes the folder: the one
// durable step every file that takes another's place ends with.
[[nodiscard]] bool durableRename(const QString& replacement, const QString& file, QString* error = nullptr);

// Replaces the contents of file (a settings file, a template, a saved
// picture) with bytes: written to a hidden temporary file beside it (see
// partFileFor) and put in place by renameOverFile, so file holds the old or
// the new bytes whatever happens, and the new ones once this returns true.
// On failure file stays as it was and nothing is left beside it; a full disk
// is said so (diskFullMessage). inPlaceFallback: when the folder lets no new
// file be made but file itself may be written, file is rewritten in place
// and flushed.
[[nodiscard]] bool replaceFileContents(const QString& file, const QByteArray& bytes, QString* error = nullptr,
                                       bool inPlaceFallback = false);

// The hidden name a copy is built under beside target before it is renamed
// over it: ".<name>.<32 hex digits>.part" (removeUnfinishedBackups knows it).
QString partFileFor(const QString& target);

// True when the file system of folder has less than needed bytes (and a
// little more) or hardly a file entry (inode) free for this process: what a
// write that failed there met.
bool lacksRoom(const QString& folder, qint64 needed = 0);
// "磁盘空间不足…" naming folder.
QString diskFullMessage(const QString& folder);
// True for the system's error numbers of a full disk or quota.
bool isDiskFullError(int err);

// The permissions a file the program creates gets: read and write for
// everyone, less what the process's file mode mask takes away (0644 under
// the usual mask 022).
QFileDevice::Permissions newFilePermissions();

// Renames replacement over file in one step (file is never missing). An
// existing file's permissions go to the replacement first, so a replaced
// program stays executable; a new file gets newFilePermissions() (not the
// private mode of a temporary file); extra adds permissions (a new
// program's executable bits). Durable (see durableRename). On failure file
// stays as it was.
[[nodiscard]] bool renameOverFile(const QString& replacement, const QString& file,
                                  QFileDevice::Permissions extra = {}, QString* error = nullptr);

// True when file is a program that is running now: the system refuses to
// open it for writing (ETXTBSY). Nothing is written.
bool isRunningProgram(const QString& file);

// Test seam: every step of flushing and replacing files is reported as it
// is done, in order, on the thread that does it: "flushFile" and
// "flushFolder" with the path about to be flushed, "renamed" with the
// target once a replacement stands in its place, "released" with a database
// file whose connections are closed, side files gone and folder flushed. A
// restore reports its own steps too ("copied", "reconnected"). Nothing
// listens unless a test sets an observer; an empty one ends the listening.
using FileStepObserver = std::function<void(const QString& step, const QString& path)>;
void setFileStepObserver(FileStepObserver observer);
void reportFileStep(const QString& step, const QString& path);

// True when a write failed because the disk is full: the reason says so
// (SQLite's "database or disk is full", the system's ENOSPC, our own
// diskFullMessage), or folder lacks room for needed bytes.
bool isDiskFull(const QString& reason, const QString& folder, qint64 needed = 0);

// What SQLite's result code (DbError::code, the sqlite3 C API's answer)
// says of a database file it failed to read, for callers to put in their
// own words: Damaged: damaged, cut or written by no SQLite (SQLITE_CORRUPT,
// SQLITE_NOTADB, SQLITE_FORMAT, and SQLITE_READONLY, which a
// file whose header forbids writing gives); Unreadable: it cannot be read
// now (SQLITE_CANTOPEN, SQLITE_IOERR, a lock, a lack of memory);
// NoPermission (SQLITE_PERM, SQLITE_AUTH); Other: the engine read the file
// but refused the statement (SQLITE_ERROR: no such table, ...; a
// constraint); None for 0, a refusal of the program's own.
enum class DatabaseFault { None, Damaged, Unreadable, NoPermission, Other };
DatabaseFault databaseFault(int sqliteCode);

} // namespace orl
