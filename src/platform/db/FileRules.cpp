/*
 * Replaces files, SQLite databases among them, and tells a full disk from other failures. A
 * replacement is flushed and renamed over its target, and then the folder is flushed, so a crash
 * leaves either the old or the new content under the name; only the optional in-place rewrite of
 * plain contents gives that up. A database replacement must first pass a read-only check, after
 * which this process's connections on the target are closed and its side files removed. Failures
 * return false with a text in the caller's error string, and one process-wide observer hears of
 * the steps.
 */
#include "platform/db/FileRules.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orl {

namespace {
// Returning false lets a caller set the text and leave in one statement; a null error drops the
// text.
[[nodiscard]] bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool hasContent(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() && fi.size() > 0;
}


// write() may take fewer bytes than offered: of 10 bytes it may take 4, and the loop goes on at
// offset 4 with 6 left. An interrupted call is repeated. After false, errno gives the reason, so
// callers must read it before another call changes it. Empty input succeeds without a write.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

QString writeFailure(const QString& file, int err)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (isDiskFullError(err))
        return diskFullMessage(folder);
    return QStringLiteral("无法写入文件“%1”：%2").arg(native(file), QString::fromLocal8Bit(strerror(err)));
}
FileStepObserver& observer()
{
    static FileStepObserver o;
    return o;
}
} // namespace

void setFileStepObserver(FileStepObserver o)
{
    observer() = std::move(o);
}

void reportFileStep(const QString& step, const QString& path)
{
    if (observer())
        observer()(step, path);
}

// The file lies beside its target because a rename is one step only within one file system. The
// random part keeps two writers of the same target apart: "notes.txt" gives ".notes.txt.", 32 hex
// digits and ".part".
QString partFileFor(const QString& target)
{
    const QFileInfo fi(target);
    return QDir(fi.absolutePath())
        .filePath(QStringLiteral(".%1.%2.part").arg(fi.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
}

// True when too little is free for needed bytes plus the slack. With needed 0 and blocks of 4096
// bytes, 255 free blocks (1044480) are too few and 256 (1048576) are just enough. A folder that
// cannot be measured counts as having room, so the caller's original error text stands.
bool lacksRoom(const QString& folder, qint64 needed)
{
    constexpr qint64 kSlack = 1 << 20; // what buffered writers may hold back when they fail
    // A database copy with its journal, log and index: a disk without that
    // many file entries (inodes) is as full as one without blocks. A file
    // system that counts none reports no total.
    constexpr qint64 kFiles = 4;
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return qint64(st.f_bavail) * qint64(st.f_frsize) < needed + kSlack
           || (st.f_files > 0 && qint64(st.f_favail) < kFiles);
}

// A used-up quota counts as a full disk, though the disk itself may still have free blocks.
bool isDiskFullError(int err)
{
    return err == ENOSPC || err == EDQUOT;
}

QString diskFullMessage(const QString& folder)
{
    return QStringLiteral("磁盘空间不足：文件夹“%1”所在的磁盘已满，请腾出空间后再试").arg(native(folder));
}

// Writes a temporary file beside the target and renames it over it, so the old contents stay whole
// until the new ones are complete. The temporary file is removed on each failure after its
// creation.
bool replaceFileContents(const QString& file, const QByteArray& bytes, QString* error, bool inPlaceFallback)
{
    const QString part = partFileFor(file);
    const QByteArray partName = QFile::encodeName(part);
    // O_EXCL refuses a name that already exists. The mode given here is provisional, as
    // renameOverFile sets the final one.
    int fd = ::open(partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        // A full disk never leads to the fallback: truncating the file would lose the old contents
        // with no room for the new.
        if (!inPlaceFallback || isDiskFullError(err) || !QFileInfo(file).isFile() || !QFileInfo(file).isWritable())
            return fail(error, writeFailure(file, err));
        // The folder's own rights forbid the temporary file: the file is
        // rewritten where it is (not in one step, but flushed).
        fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return fail(error, writeFailure(file, errno));
        const bool ok = writeAll(fd, bytes);
        // Saved before close(), which may set errno itself.
        const int writeErr = errno;
        ::close(fd);
        if (!ok)
            return fail(error, writeFailure(file, writeErr));
        return flushFile(file, error);
    }
    const bool written = writeAll(fd, bytes);
    const int err = errno;
    ::close(fd);
    if (!written) {
        QFile::remove(part);
        // The temporary file is ours: the message names the file asked for.
        return fail(error, writeFailure(file, err));
    }
    QString why;
    if (!renameOverFile(part, file, {}, &why)) {
        QFile::remove(part);
        // The rename reports only a text, so a full disk is recognised by measuring the folder.
        return fail(error, lacksRoom(QFileInfo(file).absolutePath()) ? diskFullMessage(QFileInfo(file).absolutePath())
                                                                      : why.replace(native(part), native(file)));
    }
    return true;
}

QStringList databaseSideFiles(const QString& file)
{
    return {file + QStringLiteral("-wal"), file + QStringLiteral("-shm"), file + QStringLiteral("-journal")};
}

// Both tests are needed: for root a file of mode 0444 still counts as writable, and a file with
// write bits may belong to someone else. A missing file reads as read-only, so callers check for
// existence first.
bool isReadOnlyFile(const QString& file)
{
    const QFileInfo fi(file);
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !(fi.permissions() & writeBits) || !fi.isWritable();
}

// Leaves the database file complete on its own, with no connection of this process and no side
// files. The connections stay closed afterwards, also on failure; whoever uses them must open them
// again.
bool releaseDatabaseFile(const QString& file, QString* error)
{
    // openOn returns a copy of the list, so close() may take its entry out of the shared one
    // during the loop.
    for (Database* d : Database::openOn(file))
        d->close();

    const QString wal = file + QStringLiteral("-wal");
    const QString journal = file + QStringLiteral("-journal");
    // An empty log holds no commits and is simply deleted below; a journal counts even when empty.
    if (hasContent(wal) || QFileInfo::exists(journal)) {
        // Left by a crash: opening folds the log in (or rolls the journal
        // back), closing the only connection removes it.
        Database d;
        if (d.open(file)) {
            try {
                d.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            } catch (const DbError&) {
                // Closing the connection still folds the log in; a log that
                // stays is found just below and refuses the release.
            }
            d.close();
            if (hasContent(wal) || QFileInfo::exists(journal))
                return fail(error, QStringLiteral("数据库“%1”正被其他程序使用，请先关闭它。").arg(native(file)));
        }
    }
    // SQLite finds side files by the database's name, so a log left here would be taken for the
    // log of the file renamed into its place.
    for (const QString& side : databaseSideFiles(file)) {
        if (QFileInfo::exists(side) && !QFile::remove(side))
            return fail(error, QStringLiteral("无法删除文件“%1”。").arg(native(side)));
    }
    // The log's removal goes to the disk before anything is renamed over
    // the file.
    if (!flushFolder(QFileInfo(file).absolutePath(), error))
        return false;
    reportFileStep(QStringLiteral("released"), file);
    return true;
}

// The replacement is checked before the target is released, so a bad copy costs no open
// connection. The target may be missing. On a refused check the replacement stays where it is, for
// the caller to remove.
bool replaceDatabaseFile(const QString& file, const QString& replacement, QString* error)
{
    const bool exists = QFileInfo::exists(file);
    if (exists && isReadOnlyFile(file))
        return fail(error, QStringLiteral("数据库文件“%1”是只读的，不能替换。").arg(native(file)));
    if (!QFileInfo(replacement).isFile())
        return fail(error, QStringLiteral("找不到文件“%1”。").arg(native(replacement)));
    {
        // The block closes this connection before the replacement is renamed.
        Database check;
        QString err;
        if (!check.openReadOnly(replacement, &err))
            return fail(error, err);
        try {
            const QString problems = quickCheckProblems(check);
            if (!problems.isEmpty())
                return fail(error, QStringLiteral("数据库检查未通过：") + problems);
        } catch (const DbError& e) {
            return fail(error, QStringLiteral("数据库检查未通过：") + e.text());
        }
    }
    if (!releaseDatabaseFile(file, error))
        return false;
    return renameOverFile(replacement, file, {}, error);
}

// Gives the rights a newly created file would get: a mask of 022 turns 0666 into 0644, read and
// write for the owner, read for the rest. If the mask cannot be read, 022 is assumed.
QFileDevice::Permissions newFilePermissions()
{
    // The mask is read where the system shows it: setting it to read it
    // would change it for a moment for every thread.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value is octal: "0022" is read as 18, which is 022.
                const uint v = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(v);
                break;
            }
        }
    }
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser}, {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {S_IRGRP, QFileDevice::ReadGroup}, {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}};
    for (const auto& [bit, perm] : bits)
        if (mode & bit)
            p |= perm;
    return p;
}

// The target's rights, or those of a new file when there is none, go onto the replacement before
// the rename, so the name never shows a file with other rights. extra can only add bits.
bool renameOverFile(const QString& replacement, const QString& file, QFileDevice::Permissions extra, QString* error)
{
    const QFileDevice::Permissions mode =
        (QFileInfo::exists(file) ? QFile::permissions(file) : newFilePermissions()) | extra;
    if (!QFile::setPermissions(replacement, mode))
        return fail(error, QStringLiteral("无法设置文件“%1”的权限。").arg(native(replacement)));
    return durableRename(replacement, file, error);
}

namespace {
// Flushing needs no write access, so one routine serves files and folders through a read-only
// descriptor.
[[nodiscard]] bool syncPath(const QString& path, int flags, QString* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("无法打开“%1”：%2").arg(native(path), QString::fromLocal8Bit(strerror(errno))));
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        return fail(error, QStringLiteral("无法写入磁盘“%1”：%2").arg(native(path), QString::fromLocal8Bit(strerror(err))));
    return true;
}
} // namespace

// Removal is best effort: missing files and failures go unreported, and no connection is closed
// here.
void removeDatabaseFile(const QString& file)
{
    QFile::remove(file);
    for (const QString& side : databaseSideFiles(file))
        QFile::remove(side);
}

// SQLite answers a sound database with the single row "ok", which becomes an empty text; other
// rows are joined with ";". A check that cannot run throws DbError.
QString quickCheckProblems(Database& db)
{
    QStringList problems;
    for (const auto& row : db.rows(QStringLiteral("PRAGMA quick_check")))
        problems << row.value(0).toString();
    return problems == QStringList{QStringLiteral("ok")} ? QString() : problems.join(QLatin1Char(';'));
}

bool flushFile(const QString& file, QString* error)
{
    reportFileStep(QStringLiteral("flushFile"), file);
    return syncPath(file, O_RDONLY, error);
}

bool flushFolder(const QString& folder, QString* error)
{
    reportFileStep(QStringLiteral("flushFolder"), folder);
    return syncPath(folder, O_RDONLY | O_DIRECTORY, error);
}

// The contents must reach the disk before the name does; otherwise a crash could leave the name on
// an incomplete file. False can also come from the last flush, when the new file is already in
// place.
bool durableRename(const QString& replacement, const QString& file, QString* error)
{
    if (!flushFile(replacement, error))
        return false;
    std::error_code ec;
    // QFile::rename refuses an existing target, whereas this call replaces it in one step.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(replacement).toStdString()),
                            std::filesystem::path(QFile::encodeName(file).toStdString()), ec);
    if (ec)
        return fail(error, QString::fromLocal8Bit(ec.message().c_str()));
    reportFileStep(QStringLiteral("renamed"), file);
    return flushFolder(QFileInfo(file).absolutePath(), error);
}

// Linux refuses to open an executable for writing while it runs, with ETXTBSY. The open does not
// truncate, so the file is unchanged; other failures, such as a missing file, give false.
bool isRunningProgram(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ETXTBSY;
}

DatabaseFault databaseFault(int sqliteCode)
{
    // The low byte is the primary code: the extended read error 266 is 256 + 10, and 10 is
    // SQLITE_IOERR.
    switch (sqliteCode & 0xff) {
    case SQLITE_OK:
        return DatabaseFault::None;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_READONLY:
        return DatabaseFault::Damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_NOLFS:
        return DatabaseFault::Unreadable;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DatabaseFault::NoPermission;
    default:
        return DatabaseFault::Other;
    }
}

// The reason may be SQLite's English text, the system's text in the user's language, or this
// program's own message. When none matches, the free space decides.
bool isDiskFull(const QString& reason, const QString& folder, qint64 needed)
{
    if (reason.contains(QLatin1String("disk is full"), Qt::CaseInsensitive)
        || reason.contains(QString::fromLocal8Bit(strerror(ENOSPC))) || reason == diskFullMessage(folder))
        return true;
    return lacksRoom(folder, needed);
}

} // namespace orl
