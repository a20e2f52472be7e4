#pragma once
#include "platform/db/Database.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace orl {

// Where the head office's database server is and how to reach it: the
// section [Remote] of vip.ini beside the program. The program talks to a
// SQL Server through FreeTDS; the tests use a PostgreSQL through psqlODBC.
struct RemoteSettings {
    enum Dialect { SqlServer, PostgreSql };

    QString driver = QStringLiteral("FreeTDS"); // ODBC driver name (odbcinst.ini) or library path
    QString server = QStringLiteral("127.0.0.1");
    int port = 1433;
    QString database = QStringLiteral("VIP");
    QString user = QStringLiteral("sa");
    QString password = QStringLiteral("mqd4716");
    int loginTimeout = 15;    // seconds to wait for the server to answer a connect
    int commandTimeout = 35;  // default for statements on the connection
    Dialect dialect = SqlServer;

    // Keys Driver, Server, Port, Database, User, Password, LoginTimeout,
    // CommandTimeout and Dialect ("sqlserver" / "postgresql"); without
    // Dialect, a driver whose name speaks of PostgreSQL (psql) picks it.
    // A missing file or key keeps the default.
    static RemoteSettings fromIni(const QString& path);
    // vip.ini beside the program.
    static RemoteSettings load();

    // The ODBC connection string; values with separators are braced.
    QString connectionString() const;
};

// One stored-procedure call: its input parameters by name (with or without
// the leading "@"), one integer output parameter, and the text and values
// that the dialect runs to make the call and answer the output as a
// one-row result.
struct ProcedureCall {
    QString procedure;
    QList<QPair<QString, QVariant>> inputs;
    QString outputName;
    int outputInitial = 0;

    QString text(RemoteSettings::Dialect dialect) const;
    Params values(RemoteSettings::Dialect dialect) const;
};

// A connection to the remote server through Qt's ODBC driver.
class RemoteDatabase {
public:
    RemoteDatabase();
    ~RemoteDatabase();
    RemoteDatabase(const RemoteDatabase&) = delete;
    RemoteDatabase& operator=(const RemoteDatabase&) = delete;

    // Opens a new connection (closing the old one first). On failure false
    // with the driver's reason in *error.
    [[nodiscard]] bool open(const RemoteSettings& settings, QString* error = nullptr);
    void close();
    bool isOpen() const;
    const RemoteSettings& settings() const { return m_settings; }
    QSqlDatabase sql() const;

    // Runs the call with a command timeout (seconds) and answers the output
    // parameter's value. Throws DbError when the call fails, times out or
    // answers no integer.
    int call(const ProcedureCall& call, int timeoutSeconds);

    // Runs one statement with bound values (used to prepare test servers).
    void exec(const QString& statement, const Params& params = {});

    // Whether the server still answers on this connection: a trivial
    // statement, waiting at most as long as a connect may take. Tells a
    // broken link from a statement the server refused.
    bool answers();

private:
    QSqlQuery prepared(const QString& statement, const Params& params, int timeoutSeconds);

    QString m_name;
    RemoteSettings m_settings;
};

// The system's remote connection (conn_sql).
RemoteDatabase& conn_sql();

// Replaces conn_sql by a new connection opened with vip.ini's settings.
// True when it is open; a failure answers false without a message (the
// caller reports it), the reason in *error.
[[nodiscard]] bool conn_sqlserver(QString* error = nullptr);

} // namespace orl
