#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <stdexcept>

struct sqlite3;

namespace orl {

// A failed statement or open. what() carries the driver's description in
// UTF-8; text() gives it back as QString for the error messages. code() is
// SQLite's primary result code (SQLITE_CORRUPT, ...) when the engine
// refused, 0 for a refusal of the program's own.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text, int code = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_code(code) {}
    QString text() const { return m_text; }
    int code() const { return m_code; }
private:
    QString m_text;
    int m_code = 0;
};

using Params = QVariantList;

// A stored value as text; NULL reads as the empty text.
inline QString valueText(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
inline QString valueText(const QSqlRecord& r, const QString& column) { return valueText(r.value(column)); }

// One connection to an SQLite file (named db.mdb by the program). Opening
// never creates a missing file, and a file that is not a database (an empty
// file among them) fails to open without being written. Every connection runs
// in WAL mode with synchronous=FULL, a busy timeout of a few seconds and
// foreign keys off. Every value reaches SQL as a bound "?" parameter.
class Database {
public:
    explicit Database(const QString& connectionName = QString());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file. On failure returns false and puts the
    // reason into *error; the connection stays closed.
    [[nodiscard]] bool open(const QString& file, QString* error = nullptr);
    // Opens an existing database file for reading only: nothing is written
    // to it or beside it (no journal mode switch, no lock), so a file can be
    // examined before the program decides to use it. *code gets SQLite's
    // result code of a refusal (see DbError::code).
    [[nodiscard]] bool openReadOnly(const QString& file, QString* error = nullptr, int* code = nullptr);
    // Creates a new, empty database file (used only by the schema builder).
    [[nodiscard]] bool create(const QString& file, QString* error = nullptr);
    void close();
    bool isOpen() const;
    QString fileName() const { return m_file; }
    QString connectionName() const { return m_name; }
    QSqlDatabase sql() const;
    sqlite3* nativeHandle() const;

    // The connections of this process that are open on file (the file rules
    // close them all before another file is put in its place).
    static QList<Database*> openOn(const QString& file);

    // Runs one statement; throws DbError on failure.
    QSqlQuery run(const QString& statement, const Params& params = {});
    // Runs one statement that changes rows; returns the number of rows changed.
    int exec(const QString& statement, const Params& params = {});
    // First column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString& statement, const Params& params = {});
    // All rows of a query.
    QList<QSqlRecord> rows(const QString& statement, const Params& params = {});
    // Id of the last inserted row.
    qint64 lastInsertId();

    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);
    QStringList columns(const QString& table);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }

private:
    [[nodiscard]] bool openWith(const QString& file, const QString& mode, QString* error, int* code = nullptr);
    QString m_name;
    QString m_file;
    QString m_canonical;
    int m_txDepth = 0;
};

// Scope guard for one transaction: rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            // A destructor must not throw; SQLite rolls an open transaction
            // back itself when the connection closes.
            try { m_db.rollback(); } catch (...) {}
        }
    }
    void commit() { m_db.commit(); m_done = true; }
private:
    Database& m_db;
    bool m_done = false;
};

// The program's one connection (the system's `conn`).
Database& conn();

} // namespace orl
