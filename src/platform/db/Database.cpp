#include "platform/db/Database.h"
#include "platform/db/FileRules.h"
#include "platform/text/StorableText.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUuid>
#include <sqlite3.h>

namespace orl {

namespace {
// Busy waits are short: one copy of the program per file, so a lock is only
// ever held by a backup or a checkpoint of this process.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kSortThreads = 4;

// Every open Database, so the file rules can close all connections on a
// file before another file is put in its place.
QMutex g_openMutex;
QList<Database*>& openDatabases()
{
    static auto* list = new QList<Database*>;
    return *list;
}

QString canonicalOrAbsolute(const QString& file)
{
    const QFileInfo fi(file);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

QString describe(const QSqlError& e)
{
    QString t = e.driverText();
    if (!e.databaseText().isEmpty())
        t = e.databaseText();
    return t.isEmpty() ? e.text() : t;
}

// The driver hands SQLite's result code on as the native code; the low
// byte is the primary code.
int resultCode(const QSqlError& e)
{
    bool ok = false;
    const int v = e.nativeErrorCode().toInt(&ok);
    return ok ? (v & 0xff) : 0;
}
} // namespace

Database::Database(const QString& connectionName)
    : m_name(connectionName.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : connectionName)
{
}

Database::~Database()
{
    close();
}

bool Database::open(const QString& file, QString* error)
{
    return openWith(file, QStringLiteral("rw"), error);
}

bool Database::openReadOnly(const QString& file, QString* error, int* code)
{
    return openWith(file, QStringLiteral("ro"), error, code);
}

bool Database::create(const QString& file, QString* error)
{
    if (QFileInfo::exists(file)) {
        if (error)
            *error = QStringLiteral("文件已存在：%1").arg(file);
        return false;
    }
    return openWith(file, QStringLiteral("rwc"), error);
}

bool Database::openWith(const QString& file, const QString& mode, QString* error, int* code)
{
    close();
    if (code)
        *code = 0;
    const QString abs = QFileInfo(file).absoluteFilePath();
    const bool readOnly = mode == QLatin1String("ro");
    if (mode != QLatin1String("rwc")) {
        const QFileInfo fi(abs);
        if (fi.isDir()) {
            if (error)
                *error = QStringLiteral("数据库文件“%1”是一个文件夹，不是文件。").arg(QDir::toNativeSeparators(abs));
            return false;
        }
        if (!fi.isFile()) {
            if (error)
                *error = QStringLiteral("找不到数据库文件“%1”。").arg(QDir::toNativeSeparators(abs));
            return false;
        }
        // SQLite takes an empty file for an empty database and would write
        // a header into it; to the program it is just not a database.
        if (fi.size() == 0) {
            if (error)
                *error = QStringLiteral("文件“%1”不是数据库（文件为空）。").arg(QDir::toNativeSeparators(abs));
            return false;
        }
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        QString uri = QUrl::fromLocalFile(abs).toString(QUrl::FullyEncoded);
        // Read-only: a file without a log is opened immutable, which takes
        // no lock and writes nothing beside it; one with a log is read with
        // the log's committed pages.
        if (readOnly && QFileInfo(abs + QStringLiteral("-wal")).size() == 0)
            uri += QStringLiteral("?immutable=1");
        else
            uri += QStringLiteral("?mode=") + mode;
        db.setDatabaseName(uri);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1%2")
                                 .arg(kBusyTimeoutMs)
                                 .arg(readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
        if (!db.open()) {
            if (error)
                *error = describe(db.lastError());
            if (code)
                *code = resultCode(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            return false;
        }
    }
    m_file = abs;
    try {
        // The probe: a file that is not a database fails here, not later.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (!readOnly) {
            // WAL with full sync: a commit is durable after one sync of the
            // log. A file this process may not write stays in its own mode.
            QString journal;
            try {
                journal = scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString();
            } catch (const DbError&) {
                if (QFileInfo(abs).isWritable())
                    throw;
            }
            if (journal.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0 && QFileInfo(abs).isWritable())
                throw DbError(QStringLiteral("无法切换到 WAL 日志模式（%1）").arg(journal));
            run(QStringLiteral("PRAGMA synchronous=FULL"));
        }
        run(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // A sort too large for the cache (a statistic over a year of lines)
        // is sorted in pieces on worker threads while the rows are still
        // being read: about half the time of one thread.
        sqlite3_limit(nativeHandle(), SQLITE_LIMIT_WORKER_THREADS, kSortThreads);
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        if (code)
            *code = e.code();
        close();
        return false;
    }
    m_canonical = canonicalOrAbsolute(abs);
    QMutexLocker lock(&g_openMutex);
    openDatabases().append(this);
    return true;
}

QList<Database*> Database::openOn(const QString& file)
{
    const QString target = canonicalOrAbsolute(file);
    QList<Database*> out;
    QMutexLocker lock(&g_openMutex);
    for (Database* d : openDatabases())
        if (d->m_canonical == target)
            out.append(d);
    return out;
}

void Database::close()
{
    {
        QMutexLocker lock(&g_openMutex);
        openDatabases().removeAll(this);
    }
    m_canonical.clear();
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_file.clear();
    m_txDepth = 0;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::sql() const
{
    return QSqlDatabase::database(m_name, false);
}

sqlite3* Database::nativeHandle() const
{
    QVariant v = sql().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.data());
    return nullptr;
}

QSqlQuery Database::run(const QString& statement, const Params& params)
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"));
    // A text the database would store changed is refused here, once for
    // every window and every import, naming the column it was meant for.
    if (isStoringStatement(statement)) {
        for (qsizetype i = 0; i < params.size(); ++i) {
            const QVariant& p = params.at(i);
            if (p.typeId() == QMetaType::QString && hasLoneSurrogate(p.toString()))
                throw DbError(unstorableTextMessage(placeholderColumn(statement, int(i))));
        }
    }
    QSqlQuery q(sql());
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        throw DbError(describe(q.lastError()), resultCode(q.lastError()));
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        // SQLITE_FULL: said in words that name the folder, not SQLite's.
        if (q.lastError().nativeErrorCode() == QLatin1String("13"))
            throw DbError(diskFullMessage(QFileInfo(m_file).absolutePath()), SQLITE_FULL);
        throw DbError(describe(q.lastError()), resultCode(q.lastError()));
    }
    return q;
}

int Database::exec(const QString& statement, const Params& params)
{
    QSqlQuery q = run(statement, params);
    return q.numRowsAffected();
}

QVariant Database::scalar(const QString& statement, const Params& params)
{
    QSqlQuery q = run(statement, params);
    if (q.next())
        return q.value(0);
    return QVariant();
}

QList<QSqlRecord> Database::rows(const QString& statement, const Params& params)
{
    QSqlQuery q = run(statement, params);
    QList<QSqlRecord> out;
    while (q.next())
        out.append(q.record());
    return out;
}

qint64 Database::lastInsertId()
{
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

bool Database::tableExists(const QString& table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND name = ?"),
                  {table}).toInt() > 0;
}

QStringList Database::columns(const QString& table)
{
    QStringList out;
    QSqlQuery q = run(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool Database::columnExists(const QString& table, const QString& column)
{
    for (const QString& c : columns(table))
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Nested begin/commit pairs share the outermost transaction, so a routine
// that is one transaction on its own can also run inside a caller's.
void Database::begin()
{
    if (m_txDepth == 0)
        run(QStringLiteral("BEGIN IMMEDIATE"));
    ++m_txDepth;
}

void Database::commit()
{
    if (m_txDepth <= 0)
        throw DbError(QStringLiteral("没有打开的事务"));
    if (m_txDepth == 1)
        run(QStringLiteral("COMMIT"));
    --m_txDepth;
}

void Database::rollback()
{
    if (m_txDepth <= 0)
        return;
    m_txDepth = 0;
    run(QStringLiteral("ROLLBACK"));
}

Database& conn()
{
    // Never destroyed: Qt's connection registry may already be gone when
    // static objects are torn down at exit.
    static Database* main = new Database(QStringLiteral("orl_main"));
    return *main;
}

} // namespace orl
