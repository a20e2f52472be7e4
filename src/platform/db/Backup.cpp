#include "platform/db/Backup.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/FileRules.h"
#include "platform/paths/PickedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orl {

namespace {

// The path as the file system resolves it, also for a file that does not
// exist yet (its folder is resolved instead).
QString resolved(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return QDir(dir.isEmpty() ? fi.absolutePath() : dir).filePath(fi.fileName());
}

QString sqliteText(sqlite3* db, int rc)
{
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// The copy itself or one of the side files SQLite keeps beside it; a side
// file may outlive its copy when a cut fell between their removals.
bool isPartFileName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^\\..+\\.[0-9a-f]{32}\\.part(-journal|-wal|-shm)?$"));
    return re.match(name).hasMatch();
}

// The descriptor SQLite holds on the open database file: the file is read
// through it. A descriptor of our own could not be closed again safely, as
// closing any descriptor of a file drops every POSIX lock the process holds
// on it, SQLite's among them.
int sqliteDescriptorOf(const char* path)
{
    struct stat want {};
    if (::stat(path, &want) != 0)
        return -1;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (const dirent* e = ::readdir(dir)) {
        bool number = false;
        const int fd = QByteArray(e->d_name).toInt(&number);
        struct stat st {};
        if (number && fd != ::dirfd(dir) && ::fstat(fd, &st) == 0 && st.st_dev == want.st_dev
            && st.st_ino == want.st_ino && (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY) {
            found = fd;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// length bytes from the start of in to out, inside the kernel; the read
// position of in is left alone.
bool copyBytes(int in, int out, off_t length)
{
    off_t offset = 0;
    bool ranges = true;
    while (offset < length) {
        const size_t chunk = size_t(std::min<off_t>(length - offset, 1 << 30));
        const ssize_t n = ranges ? ::copy_file_range(in, &offset, out, nullptr, chunk, 0)
                                 : ::sendfile(out, in, &offset, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && ranges && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            ranges = false; // another file system: sendfile copies across
            continue;
        }
        if (n <= 0)
            return false;
    }
    return true;
}

bool logIsEmpty(const char* databasePath)
{
    struct stat st {};
    return ::stat(sqlite3_filename_wal(databasePath), &st) != 0 || st.st_size == 0;
}

int busyTimeout(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    int ms = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        ms = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return ms;
}

// Opens a read transaction on source and gives the size of its snapshot.
bool beginRead(sqlite3* source, qint64* bytes)
{
    if (sqlite3_exec(source, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    qint64 values[2] = {0, 0};
    const char* sql[2] = {"PRAGMA main.page_size", "PRAGMA main.page_count"};
    bool ok = sqlite3_exec(source, "SELECT count(*) FROM main.sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < 2; ++i) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(source, sql[i], -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
        if (ok)
            values[i] = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    *bytes = values[0] * values[1];
    return ok && *bytes > 0 && sqlite3_txn_state(source, "main") == SQLITE_TXN_READ;
}

// The database file copied by the kernel, when the file alone is the
// snapshot of a read transaction and stays so while it is copied. That
// holds when the log is empty once the transaction has begun: a snapshot
// that needed pages of the log would keep the log from being emptied, so
// this one reads the file alone (in WAL mode through read-lock 0, which no
// checkpoint can pass to write into the file; in rollback mode under a
// shared lock, which no writer can pass). False, with nothing left behind,
// when it does not hold; the page-by-page copy follows then.
bool copyWholeFile(sqlite3* source, const QString& to)
{
    const char* path = sqlite3_db_filename(source, "main");
    if (!path || !*path || !sqlite3_get_autocommit(source))
        return false;
    if (!logIsEmpty(path) && !sqlite3_db_readonly(source, "main")) {
        // Fold the log in; a writer or reader that holds it up is not waited
        // for long, the page-by-page copy does not need it.
        const int timeout = busyTimeout(source);
        sqlite3_busy_timeout(source, 100);
        sqlite3_wal_checkpoint_v2(source, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_busy_timeout(source, timeout);
    }
    qint64 bytes = 0;
    bool ok = beginRead(source, &bytes) && logIsEmpty(path);
    int out = -1;
    if (ok) {
        const int in = sqliteDescriptorOf(path);
        struct stat st {};
        out = in < 0 ? -1 : ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ok = out >= 0 && ::fstat(in, &st) == 0 && st.st_size >= bytes && copyBytes(in, out, bytes)
             && ::fstat(out, &st) == 0 && st.st_size == bytes;
    }
    if (out >= 0)
        ::close(out);
    sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);
    if (!ok && out >= 0)
        removeDatabaseFile(to);
    return ok;
}

// SQLite's online backup: the pages of one snapshot, read through the log.
// Empty text on success.
QString copyPages(sqlite3* source, const QString& to)
{
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(to).constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = sqliteText(dest, rc);
        sqlite3_close(dest);
        return text;
    }
    // The copy is scratch until it is put in place, and what puts it there
    // flushes it to disk first: no journal and no syncs while the pages go
    // in (each would wait for the disk; the backup is seconds longer with
    // them).
    sqlite3_exec(dest, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    QString text;
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
    if (!b) {
        text = sqliteText(dest, SQLITE_ERROR);
    } else {
        // All pages in one step, so the copy is one consistent snapshot. A
        // writer that is committing at this moment makes the step busy for a
        // short while; wait for it up to the program's statement timeout.
        int waited = 0;
        for (;;) {
            rc = sqlite3_backup_step(b, -1);
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < 35000) {
                QThread::msleep(20);
                waited += 20;
                continue;
            }
            if (rc != SQLITE_OK)
                break;
        }
        const int finish = sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            text = QString::fromUtf8(sqlite3_errstr(rc));
        else if (finish != SQLITE_OK)
            text = sqliteText(dest, finish);
    }
    sqlite3_close(dest);
    return text;
}

quint32 bigEndian(const QByteArray& bytes, int at, int length)
{
    quint32 v = 0;
    for (int i = 0; i < length; ++i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

// A rollback journal with its header beside file: a write into file began
// and never finished (SQLite would roll it back; a read-only look cannot).
bool hotJournalBeside(const QString& file)
{
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    QFile journal(file + QStringLiteral("-journal"));
    return journal.open(QIODevice::ReadOnly) && journal.read(magic.size()) == magic;
}

} // namespace

FileShape databaseFileShape(const QString& file, QString* detail)
{
    const auto say = [detail](FileShape shape, const QString& text) {
        if (detail)
            *detail = text;
        return shape;
    };
    // Opened without waiting: a pipe or a device is no database.
    QFile f;
    QString refused;
    if (!openPickedFile(file, f, &refused))
        return say(FileShape::NotDatabase, refused);
    static const QByteArray magic("SQLite format 3", 16); // with its closing zero byte
    constexpr int kHeader = 100;
    const qint64 size = f.size();
    const QByteArray header = f.read(kHeader);
    if (!magic.startsWith(header.left(magic.size())))
        return say(FileShape::NotDatabase, QStringLiteral("不是数据库文件"));
    if (header.size() < kHeader)
        return say(FileShape::Incomplete, QStringLiteral("只有 %1 字节，文件头就有 %2 字节").arg(size).arg(kHeader));
    // Offset 16: page size (1 stands for 65536); 21-23: payload fractions,
    // always 64, 32, 32.
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || header.at(21) != 64
        || header.at(22) != 32 || header.at(23) != 32)
        return say(FileShape::Damaged, QStringLiteral("文件头无效（页大小 %1）").arg(pageSize));
    // 18, 19: the format versions for writing and reading (1 rollback
    // journal, 2 WAL); a higher one makes SQLite open the file read-only or
    // not at all. 44: the schema format (1-4); 56: the text encoding (1-3);
    // both 0 while no table was ever made.
    const quint32 schemaFormat = bigEndian(header, 44, 4);
    const quint32 encoding = bigEndian(header, 56, 4);
    for (const int at : {18, 19}) {
        if (header.at(at) != 1 && header.at(at) != 2)
            return say(FileShape::Damaged,
                       QStringLiteral("文件头无效（第 %1 字节的格式版本 %2）").arg(at).arg(quint8(header.at(at))));
    }
    if (schemaFormat > 4)
        return say(FileShape::Damaged, QStringLiteral("文件头无效（结构格式 %1）").arg(schemaFormat));
    if (encoding > 3)
        return say(FileShape::Damaged, QStringLiteral("文件头无效（文字编码 %1）").arg(encoding));
    if (hotJournalBeside(file))
        return say(FileShape::Incomplete, QStringLiteral("旁边的 -journal 记着一次没有完成的写入"));
    // Offset 28: the size in pages, valid when the change counter (24)
    // equals the version it is valid for (92); older writers left it stale.
    const quint32 pages = bigEndian(header, 28, 4);
    if (pages == 0 || bigEndian(header, 24, 4) != bigEndian(header, 92, 4)) {
        if (size % pageSize != 0)
            return say(FileShape::Incomplete, QStringLiteral("%1 字节不是整页（每页 %2 字节）").arg(size).arg(pageSize));
        return FileShape::Whole;
    }
    const qint64 stated = qint64(pages) * pageSize;
    const QString sizes = QStringLiteral("%1 字节，文件头记载 %2 页 × %3 字节 = %4 字节")
                              .arg(size).arg(pages).arg(pageSize).arg(stated);
    if (size < stated)
        return say(FileShape::Incomplete, sizes);
    if (size > stated)
        return say(FileShape::Damaged, sizes);
    return FileShape::Whole;
}

bool setJournalModeUnflushed(const QString& file, const char* mode, QString* error)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, (QByteArray("PRAGMA synchronous=OFF; PRAGMA journal_mode=") + mode).constData(), nullptr,
                          nullptr, nullptr);
    if (rc != SQLITE_OK && error)
        *error = sqliteText(db, rc);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

bool isDatabaseOrJournal(const QString& databaseFile, const QString& target)
{
    const QString db = resolved(databaseFile);
    const QString t = resolved(target);
    return t == db || databaseSideFiles(db).contains(t) || t == resolved(DatabaseLock::lockFileFor(db));
}

bool copyDatabase(sqlite3* source, const QString& scratch, QString* error, CopyMethod* method)
{
    if (copyWholeFile(source, scratch)) {
        if (method)
            *method = CopyMethod::WholeFile;
        return true;
    }
    if (method)
        *method = CopyMethod::Pages;
    const QString text = copyPages(source, scratch);
    if (!text.isEmpty() && error)
        *error = text;
    return text.isEmpty();
}

bool backupDatabase(sqlite3* source, const QString& sourceFile, const QString& target, QString* error,
                    CopyMethod* method)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!source)
        return fail(QStringLiteral("数据库连接未打开"));
    const QString t = target.trimmed();
    if (t.isEmpty())
        return fail(QStringLiteral("备份路径，不能为空！"));
    if (isDatabaseOrJournal(sourceFile, t))
        return fail(QStringLiteral("不能备份到数据库文件本身或其日志文件：%1").arg(QDir::toNativeSeparators(t)));
    const QFileInfo ti(t);
    if (!QFileInfo(ti.absolutePath()).isDir())
        return fail(QStringLiteral("文件夹不存在：%1").arg(QDir::toNativeSeparators(ti.absolutePath())));
    if (ti.isDir())
        return fail(QStringLiteral("目标是一个文件夹：%1").arg(QDir::toNativeSeparators(t)));

    // Build the copy beside the target, then rename it into place.
    const QString part = partFileFor(ti.absoluteFilePath());
    // A step that failed where the copy does not fit met a full disk,
    // whatever words SQLite or the kernel had for it; the message names the
    // folder, never the hidden copy.
    const QString folder = ti.absolutePath();
    auto failWriting = [&](const QString& text) {
        removeDatabaseFile(part);
        const bool full = QFileInfo(folder).isWritable() && lacksRoom(folder, QFileInfo(sourceFile).size());
        return fail(full ? diskFullMessage(folder) : text);
    };
    QString text;
    if (!copyDatabase(source, part, &text, method))
        return failWriting(text);
    // The copy carries the live file's WAL mark; a backup is one file on its
    // own, in rollback-journal mode.
    if (!setJournalModeUnflushed(part, "DELETE", &text))
        return failWriting(text);
    if (!durableRename(part, t, &text))
        return failWriting(text);
    return true;
}

void removeUnfinishedBackups(const QString& folder)
{
    const QDir dir(folder);
    bool removed = false;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isPartFileName(name))
            removed = QFile::remove(dir.filePath(name)) || removed;
    }
    // The removals stay removed after a power cut. A flush that fails may
    // let them come back then: the next run removes them again, so its
    // answer asks for nothing here.
    if (removed) {
        [[maybe_unused]] const bool flushed = flushFolder(dir.absolutePath());
    }
}

bool backupDatabase(Database& source, const QString& target, QString* error)
{
    if (!source.isOpen()) {
        if (error)
            *error = QStringLiteral("数据库连接未打开");
        return false;
    }
    return backupDatabase(source.nativeHandle(), source.fileName(), target, error);
}

bool backupDatabaseFile(const QString& sourceFile, const QString& target, QString* error)
{
    if (!QFileInfo(sourceFile).isFile()) {
        if (error)
            *error = QStringLiteral("找不到数据库文件“%1”。").arg(QDir::toNativeSeparators(sourceFile));
        return false;
    }
    sqlite3* src = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(sourceFile).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = sqliteText(src, rc);
        sqlite3_close(src);
        return false;
    }
    sqlite3_busy_timeout(src, 5000);
    const bool ok = backupDatabase(src, QFileInfo(sourceFile).absoluteFilePath(), target, error);
    sqlite3_close(src);
    return ok;
}

} // namespace orl
