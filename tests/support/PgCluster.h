#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace orl::test {

// A throw-away PostgreSQL cluster for the remote-database tests: initdb in a
// temporary folder, started with pg_ctl on 127.0.0.1 and a free port, a
// superuser `vip` with password auth. Run as root, every server program runs
// as the `postgres` user (the server refuses root), so the folder is handed
// to that user. stop() and the destructor stop the server; the folder goes
// with the object.
class PgCluster {
public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Creates and starts the cluster. On failure *error says why.
    bool start(QString* error);
    bool stop();
    bool restart(QString* error);
    bool isRunning() const { return m_running; }

    int port() const { return m_port; }
    static QString user() { return QStringLiteral("vip"); }
    static QString password() { return QStringLiteral("mqd4716"); }
    static QString database() { return QStringLiteral("postgres"); }

    // Runs SQL through psql as the superuser; false (with psql's output in
    // *error) when it fails.
    bool psql(const QString& sql, QString* error = nullptr) const;
    // The first column of the first row of a query, as psql prints it.
    QString psqlValue(const QString& sql) const;
    // psql running the SQL, started and left to the caller to wait for.
    std::unique_ptr<QProcess> startPsql(const QString& sql) const;

    // The head office's side as the project ships it (its PostgreSQL script):
    // an empty table 消费概表 keyed by id and the procedure
    // "DT_消费概表insert".
    bool createConsumptionProcedure(QString* error = nullptr) const;

    // Writes vip.ini into folder, pointing the remote connection at this
    // cluster (through the PostgreSQL ODBC driver) on the given port.
    void writeVipIni(const QString& folder, int port = 0) const;

private:
    QStringList connectArgs() const;
    static QProcessEnvironment environment();
    bool run(const QString& program, const QStringList& args, QString* output, int timeoutMs = 60000) const;
    QString bin(const QString& program) const;

    QTemporaryDir m_dir;
    QString m_binDir;
    int m_port = 0;
    bool m_initialised = false;
    bool m_running = false;
    bool m_asPostgres = false;
};

} // namespace orl::test
