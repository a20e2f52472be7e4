/*
 * Drives a private PostgreSQL server through its own command-line programs. start() runs initdb
 * once, picks a port once and launches the server with pg_ctl; stop() and restart() reuse the same
 * data folder and port, so data and connection settings carry over. Server programs and blocking
 * psql calls go through run(), which supplies the environment and timeout and turns the exit code
 * into a bool, while startPsql() launches psql without waiting. m_running decides whether start()
 * and stop() have anything to do, and the SQL helpers need a started cluster.
 */
#include "PgCluster.h"

#include "platform/text/IniFile.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QVersionNumber>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orl::test {

namespace {

// The newest installed server's programs (Debian keeps one folder per
// major version).
QString findBinDir()
{
    // Versions are compared as numbers, since as text "9.6" would sort above "16". Folders without
    // initdb, such as those holding only client programs, are passed over, and the result is empty
    // when none qualifies.
    QString best;
    QVersionNumber bestVersion;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = root.filePath(v + QStringLiteral("/bin"));
        const QVersionNumber n = QVersionNumber::fromString(v);
        if (QFile::exists(dir + QStringLiteral("/initdb")) && (best.isEmpty() || n > bestVersion)) {
            best = dir;
            bestVersion = n;
        }
    }
    return best;
}

int freePort()
{
    // The socket closes on return, which frees the port for the server to bind. 0 means failure.
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

bool giveTo(const QString& path, const passwd* pw)
{
    return ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

} // namespace

PgCluster::PgCluster() : m_binDir(findBinDir()), m_asPostgres(::geteuid() == 0) {}

PgCluster::~PgCluster()
{
    // Runs before the members are destroyed, so the server is told to stop before m_dir removes
    // its data folder.
    stop();
}

QString PgCluster::bin(const QString& program) const
{
    return m_binDir + QLatin1Char('/') + program;
}

QProcessEnvironment PgCluster::environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // psql reads the password from here and so never prompts, which would block a test.
    env.insert(QStringLiteral("PGPASSWORD"), password());
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

bool PgCluster::run(const QString& program, const QStringList& args, QString* output, int timeoutMs) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(environment());
    // The postgres user may have no access to the caller's current folder, but start() gives it
    // this one.
    p.setWorkingDirectory(m_dir.path());
    // psql is only a client and runs as the caller; anything else counts as a server program and
    // changes user when the caller is root.
    const bool server = !program.endsWith(QLatin1String("psql"));
    if (server && m_asPostgres)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                       QStringLiteral("--"), program} + args);
    else
        p.start(program, args);
    // A program that can't be started and one that overruns its time both count as not finished.
    // Output gathered so far is still handed over before the kill.
    const bool finished = p.waitForStarted() && p.waitForFinished(timeoutMs);
    if (output)
        *output = QString::fromUtf8(p.readAll());
    if (!finished) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool PgCluster::start(QString* error)
{
    QString out;
    // Captures out by reference, so the message carries whatever the last program printed by the
    // time of the failure.
    const auto fail = [&](const QString& what) {
        if (error)
            *error = what + QLatin1Char('\n') + out;
        return false;
    };
    if (m_running)
        return true;
    if (m_binDir.isEmpty())
        return fail(QStringLiteral("no PostgreSQL server installed (scripts/setup installs it)"));
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // Set only after initdb succeeds, so a restart keeps the existing databases.
    if (!m_initialised) {
        const QString pwFile = m_dir.filePath(QStringLiteral("pw"));
        QFile pw(pwFile);
        if (!pw.open(QIODevice::WriteOnly) || pw.write(password().toUtf8() + '\n') < 0)
            return fail(QStringLiteral("cannot write the password file"));
        pw.close();
        if (m_asPostgres) {
            // The server's user must reach the folder and own what it writes.
            const passwd* owner = ::getpwnam("postgres");
            if (!owner)
                return fail(QStringLiteral("no postgres user"));
            ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
            // initdb runs as postgres, creates the data folder in here and reads the password
            // file, so both must belong to that user.
            if (!giveTo(m_dir.path(), owner) || !giveTo(pwFile, owner))
                return fail(QStringLiteral("cannot hand the folder to postgres"));
        }
        if (!run(bin(QStringLiteral("initdb")),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), user(), QStringLiteral("--pwfile=") + pwFile,
                  QStringLiteral("-A"), QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
                 &out))
            return fail(QStringLiteral("initdb failed"));
        m_initialised = true;
    }
    // The port is kept for the object's life, so a vip.ini written earlier still points at the
    // server after a restart.
    if (m_port == 0)
        m_port = freePort();
    // The Unix socket goes into the temporary folder, as the default socket folder may be missing
    // or closed to this user. Durability is switched off for speed, since the data is thrown away.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                           "-c synchronous_commit=off -c full_page_writes=off")
                                .arg(m_port)
                                .arg(m_dir.path());
    // pg_ctl waits up to 60 seconds for the server; the 90 seconds given to run() let it report
    // its own timeout first.
    if (!run(bin(QStringLiteral("pg_ctl")),
             {QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")),
              QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options,
              QStringLiteral("start")},
             &out, 90000)) {
        // The server's own reason for not starting is in its log, not in pg_ctl's output.
        QFile log(m_dir.filePath(QStringLiteral("server.log")));
        if (log.open(QIODevice::ReadOnly))
            out += QString::fromUtf8(log.readAll());
        return fail(QStringLiteral("pg_ctl start failed"));
    }
    m_running = true;
    return true;
}

bool PgCluster::stop()
{
    if (!m_running)
        return true;
    // Immediate mode skips the shutdown checkpoint, so the next start recovers from the
    // write-ahead log. With synchronous_commit off, the latest commits may be lost.
    const bool ok = run(bin(QStringLiteral("pg_ctl")),
                        {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                         QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                        nullptr);
    // After a failed stop the cluster still counts as running, so the destructor tries again.
    m_running = !ok;
    return ok;
}

bool PgCluster::restart(QString* error)
{
    return stop() && start(error);
}

QStringList PgCluster::connectArgs() const
{
    // -X ignores the user's psqlrc, and -A with -t print bare values without headers or padding.
    // ON_ERROR_STOP makes a script run with -f end with a failure at its first error instead of
    // carrying on.
    return {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
            QStringLiteral("-U"), user(), QStringLiteral("-d"), database(), QStringLiteral("-X"),
            QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-v"),
            QStringLiteral("ON_ERROR_STOP=1")};
}

bool PgCluster::psql(const QString& sql, QString* error) const
{
    QString out;
    const bool ok = run(bin(QStringLiteral("psql")), connectArgs() + QStringList{QStringLiteral("-c"), sql}, &out);
    if (error)
        *error = out;
    return ok;
}

QString PgCluster::psqlValue(const QString& sql) const
{
    QString out;
    // The failure text is returned as the value, so a test comparing it shows psql's message.
    if (!psql(sql, &out))
        return QStringLiteral("<psql failed: %1>").arg(out);
    // Output of "7\n8\n" gives "7"; a query without rows gives an empty string.
    return out.section(QLatin1Char('\n'), 0, 0);
}

bool PgCluster::createConsumptionProcedure(QString* error) const
{
    // A fresh table for each test, then the head office's own script as the
    // project ships it, in one transaction whose commit is on disk before
    // psql ends: a test that stops the server at once finds them there.
    QString out;
    // -1 puts all the commands and the script into one transaction. SET LOCAL holds only inside it
    // and overrides the server-wide synchronous_commit=off for this commit.
    const bool ok = run(bin(QStringLiteral("psql")),
                        connectArgs() + QStringList{QStringLiteral("-1"), QStringLiteral("-c"),
                                                    QStringLiteral("SET LOCAL synchronous_commit = on"),
                                                    QStringLiteral("-c"),
                                                    QStringLiteral("DROP TABLE IF EXISTS \"消费概表\""),
                                                    QStringLiteral("-f"), QStringLiteral(ORL_HEAD_OFFICE_PG_SQL)},
                        &out);
    if (error)
        *error = out;
    return ok;
}

std::unique_ptr<QProcess> PgCluster::startPsql(const QString& sql) const
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setProcessEnvironment(environment());
    // Returns without waiting even for the start. QProcess kills a child still running when it is
    // destroyed, so the caller must hold on to the pointer.
    p->start(bin(QStringLiteral("psql")), connectArgs() + QStringList{QStringLiteral("-c"), sql});
    return p;
}

void PgCluster::writeVipIni(const QString& folder, int port) const
{
    IniFile ini;
    const QString s = QStringLiteral("Remote");
    ini.setValue(s, QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode"));
    ini.setValue(s, QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    // Port 0 means the cluster's own port, which is known only after start() has chosen it.
    ini.setValue(s, QStringLiteral("Port"), QString::number(port ? port : m_port));
    ini.setValue(s, QStringLiteral("Database"), database());
    ini.setValue(s, QStringLiteral("User"), user());
    ini.setValue(s, QStringLiteral("Password"), password());
    ini.setValue(s, QStringLiteral("LoginTimeout"), QStringLiteral("5"));
    QString error;
    // Aborts the test program, since the method has no way to report the failure to its caller.
    if (!ini.save(QDir(folder).filePath(QStringLiteral("vip.ini")), &error))
        qFatal("vip.ini not written: %s", qPrintable(error));
}

} // namespace orl::test
