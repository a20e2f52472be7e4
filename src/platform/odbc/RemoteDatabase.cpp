/*
 * Runs statements and stored procedures on a remote SQL Server or PostgreSQL through Qt's ODBC
 * driver. Settings read from an ini file become a connection string, and their dialect later
 * decides both the text of a procedure call and the order of its bound values. A connection must
 * be open before a statement is run; each statement passes through prepared(), which sets its
 * timeout and binds its values. Opening reports failure by return value and error text, while
 * running a statement throws DbError, which answers() turns into false.
 */
#include "platform/odbc/RemoteDatabase.h"

#include "platform/paths/AppFolder.h"
#include "platform/text/IniFile.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QUuid>

#include <sql.h>
#include <sqlext.h>

namespace orl {

namespace {

const QString kSection = QStringLiteral("Remote");

// Prefers the server's own message, then the driver's, then Qt's combined text, so the result is
// blank only when all three are.
QString describe(const QSqlError& e)
{
    const QString t = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    return t.isEmpty() ? e.text() : t;
}

// ODBC attribute values: braced when they hold a separator, a brace or
// blanks at an end; a closing brace inside is doubled.
QString odbcValue(const QString& v)
{
    // For example "a;b}" becomes "{a;b}}}": the inner brace is doubled, then the whole is wrapped.
    // Unbraced, the semicolon would end the attribute early.
    const bool brace = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) ||
                       v.contains(QLatin1Char('}')) || v.contains(QLatin1Char('=')) || v.trimmed() != v;
    if (!brace)
        return v;
    QString inner = v;
    inner.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

QString bareName(const QString& name)
{
    return name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
}

// Quotes the name as one SQL Server identifier, doubling "]" so it cannot end the name; a dot
// inside does not separate schema and procedure.
QString bracketed(const QString& name)
{
    QString n = name;
    n.replace(QStringLiteral("]"), QStringLiteral("]]"));
    return QLatin1Char('[') + n + QLatin1Char(']');
}

QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Text that is no number, zero and negative values all give the fallback, so a port or timeout
// from the file is at least 1.
int intValue(const IniFile& ini, const QString& key, int fallback)
{
    bool ok = false;
    const int v = ini.value(kSection, key, QString()).toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

RemoteSettings RemoteSettings::fromIni(const QString& path)
{
    RemoteSettings s;
    IniFile ini;
    ini.load(path);
    // An empty entry counts as missing and leaves the field's default in place.
    const auto text = [&](const QString& key, QString& field) {
        if (const auto v = ini.value(kSection, key); v && !v->isEmpty())
            field = *v;
    };
    text(QStringLiteral("Driver"), s.driver);
    text(QStringLiteral("Server"), s.server);
    text(QStringLiteral("Database"), s.database);
    text(QStringLiteral("User"), s.user);
    // Unlike the fields above, a password that is present but empty is taken over, since an empty
    // password can be meant.
    if (const auto v = ini.value(kSection, QStringLiteral("Password")))
        s.password = *v;
    s.port = intValue(ini, QStringLiteral("Port"), s.port);
    s.loginTimeout = intValue(ini, QStringLiteral("LoginTimeout"), s.loginTimeout);
    s.commandTimeout = intValue(ini, QStringLiteral("CommandTimeout"), s.commandTimeout);
    // An explicit dialect wins in any letter case; any other text falls through to a guess from
    // the driver name, so the driver must have been read by now.
    const QString dialect = ini.value(kSection, QStringLiteral("Dialect"), QString()).toLower();
    if (dialect == QLatin1String("postgresql"))
        s.dialect = PostgreSql;
    else if (dialect == QLatin1String("sqlserver"))
        s.dialect = SqlServer;
    else
        s.dialect = s.driver.contains(QLatin1String("postgres"), Qt::CaseInsensitive) ||
                            s.driver.contains(QLatin1String("psql"), Qt::CaseInsensitive)
                        ? PostgreSql
                        : SqlServer;
    return s;
}

RemoteSettings RemoteSettings::load()
{
    return fromIni(appPath(QStringLiteral("vip.ini")));
}

QString RemoteSettings::connectionString() const
{
    // The driver name is braced in every case, the other texts only when odbcValue() finds it
    // necessary.
    QStringList parts = {QStringLiteral("DRIVER=") + QLatin1Char('{') + QString(driver).replace(QStringLiteral("}"), QStringLiteral("}}")) + QLatin1Char('}'),
                         QStringLiteral("SERVER=") + odbcValue(server),
                         QStringLiteral("PORT=") + QString::number(port),
                         QStringLiteral("DATABASE=") + odbcValue(database),
                         QStringLiteral("UID=") + odbcValue(user),
                         QStringLiteral("PWD=") + odbcValue(password)};
    // FreeTDS speaks the protocol of current servers and hands texts over
    // as UTF-8, so Chinese names survive on both sides.
    if (dialect == SqlServer)
        parts << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
    return parts.join(QLatin1Char(';')) + QLatin1Char(';');
}

// The placeholders must stay in step with values(). With procedure p, input id and output ret, SQL
// Server gets "SET @orl_out = ?; EXEC [p] @id = ?, @ret = @orl_out OUTPUT" between the declaration
// and the final SELECT; PostgreSQL gets CALL "p"("id" => ?, "ret" => ?).
QString ProcedureCall::text(RemoteSettings::Dialect dialect) const
{
    QStringList args;
    if (dialect == RemoteSettings::SqlServer) {
        // The output goes through a variable and comes back as one row;
        // NOCOUNT keeps row counts from arriving as results before it.
        for (const auto& in : inputs)
            args << QLatin1Char('@') + bareName(in.first) + QStringLiteral(" = ?");
        args << QLatin1Char('@') + bareName(outputName) + QStringLiteral(" = @orl_out OUTPUT");
        return QStringLiteral("SET NOCOUNT ON; DECLARE @orl_out smallint; SET @orl_out = ?; EXEC ") +
               bracketed(procedure) + QLatin1Char(' ') + args.join(QStringLiteral(", ")) +
               QStringLiteral("; SELECT @orl_out AS orl_out;");
    }
    // PostgreSQL answers a procedure's INOUT parameters as the row of CALL.
    for (const auto& in : inputs)
        args << quoted(bareName(in.first)) + QStringLiteral(" => ?");
    args << quoted(bareName(outputName)) + QStringLiteral(" => ?");
    return QStringLiteral("CALL ") + quoted(procedure) + QLatin1Char('(') + args.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Binding is by position, so the initial output value goes first for SQL Server, where SET
// precedes EXEC, and last for PostgreSQL, where the output is the final argument.
Params ProcedureCall::values(RemoteSettings::Dialect dialect) const
{
    Params v;
    if (dialect == RemoteSettings::SqlServer)
        v << outputInitial;
    for (const auto& in : inputs)
        v << in.second;
    if (dialect == RemoteSettings::PostgreSql)
        v << outputInitial;
    return v;
}

// Qt keeps connections in a global registry by name; the random part keeps two objects from
// replacing each other's entry.
RemoteDatabase::RemoteDatabase() : m_name(QStringLiteral("remote-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

RemoteDatabase::~RemoteDatabase()
{
    close();
}

// Drops any earlier connection first, so a failed attempt leaves this object closed, not on the
// old server.
bool RemoteDatabase::open(const RemoteSettings& settings, QString* error)
{
    close();
    m_settings = settings;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    if (!db.isValid()) {
        if (error)
            *error = QStringLiteral("没有ODBC数据库驱动（QODBC）");
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    db.setDatabaseName(settings.connectionString());
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2")
                             .arg(settings.loginTimeout)
                             .arg(settings.commandTimeout));
    if (db.open())
        return true;
    if (error)
        *error = describe(db.lastError());
    // Qt wants no QSqlDatabase copy alive when a connection is removed, so the local one is
    // emptied first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    return false;
}

void RemoteDatabase::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The inner block ends this copy's life before removeDatabase(). Passing false keeps Qt
        // from opening the connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool RemoteDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase RemoteDatabase::sql() const
{
    return QSqlDatabase::database(m_name, false);
}

// Returns the query bound but not yet executed; the caller runs it. Values are matched to the
// placeholders by order alone.
QSqlQuery RemoteDatabase::prepared(const QString& statement, const Params& params, int timeoutSeconds)
{
    if (!isOpen())
        throw DbError(QStringLiteral("远程数据库没有连接"));
    QSqlQuery q(sql());
    // Must come before execution to take effect; rows can then only be read from first to last,
    // which is all the callers here do.
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        throw DbError(describe(q.lastError()));
    // Qt's ODBC driver has no timeout of its own: set it on the statement
    // handle, which exists once the statement is prepared.
    const QVariant h = q.result()->handle();
    // The handle arrives as an untyped variant; the size check guards the cast below. When it does
    // not match, the statement runs without this timeout.
    if (h.isValid() && h.metaType().sizeOf() == sizeof(SQLHSTMT)) {
        SQLHSTMT stmt = *static_cast<const SQLHSTMT*>(h.constData());
        if (stmt)
            SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0);
    }
    for (const QVariant& v : params)
        q.addBindValue(v);
    return q;
}

int RemoteDatabase::call(const ProcedureCall& c, int timeoutSeconds)
{
    QSqlQuery q = prepared(c.text(m_settings.dialect), c.values(m_settings.dialect), timeoutSeconds);
    if (!q.exec())
        throw DbError(describe(q.lastError()));
    // Skip to the first result that carries a row (the output).
    do {
        // Results without rows are passed over; the first column of the first row found is the
        // procedure's output.
        if (q.isSelect() && q.next()) {
            bool ok = false;
            const int v = q.value(0).toInt(&ok);
            if (!ok)
                throw DbError(QStringLiteral("存储过程的返回值不是整数"));
            return v;
        }
    } while (q.nextResult());
    throw DbError(QStringLiteral("存储过程没有返回值"));
}

void RemoteDatabase::exec(const QString& statement, const Params& params)
{
    QSqlQuery q = prepared(statement, params, m_settings.commandTimeout);
    if (!q.exec())
        throw DbError(describe(q.lastError()));
}

// Uses the login timeout instead of the command timeout as the limit for the probe; a closed
// connection also gives false, because prepared() throws.
bool RemoteDatabase::answers()
{
    try {
        QSqlQuery q = prepared(QStringLiteral("SELECT 1"), {}, m_settings.loginTimeout);
        return q.exec() && q.next();
    } catch (const DbError&) {
        // The question is whether the server answers: an error is "no".
        return false;
    }
}

RemoteDatabase& conn_sql()
{
    // Created on first use and shared by all callers, so reopening it replaces the connection for
    // everyone.
    static RemoteDatabase db;
    return db;
}

bool conn_sqlserver(QString* error)
{
    // The settings are read again on each call, so a changed ini file applies from the next
    // connect.
    return conn_sql().open(RemoteSettings::load(), error);
}

} // namespace orl
