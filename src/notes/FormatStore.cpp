/*
 * Keeps print formats in DT_打印格式 and derives names and working paths for their files. Lookups
 * share one row reader and leave out the template bytes, which readFile fetches separately. Writes
 * run in a Transaction and take effect with its commit. The free functions at the end need no
 * database: they turn a path into a format name, judge a name, and join it to a folder.
 */
#include "notes/FormatStore.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>

namespace orl {

namespace {

// Reads by position: each select that feeds it must list 编号, 格式名称, 默认 in this order.
PrintFormat formatOf(const QSqlRecord& r)
{
    PrintFormat f;
    f.id = r.value(0).toLongLong();
    f.name = r.value(1).toString();
    f.mark = r.value(2).toString();
    return f;
}

// Keeps the first row and ignores the others, so with several matches the order by in sql decides
// which one wins.
std::optional<PrintFormat> firstFormat(Database& db, const QString& sql, const Params& params)
{
    const QList<QSqlRecord> rows = db.rows(sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return formatOf(rows.first());
}

// A blob bound so that an empty template stays an empty blob, not Null.
QVariant blobValue(const QByteArray& bytes)
{
    return bytes.isNull() ? QVariant(QByteArray("")) : QVariant(bytes);
}

} // namespace

FormatStore::FormatStore(Database& db) : m_db(db) {}

QList<PrintFormat> FormatStore::list() const
{
    QList<PrintFormat> out;
    for (const QSqlRecord& r : m_db.rows(QStringLiteral("select 编号,格式名称,默认 from DT_打印格式 order by 编号 desc")))
        out << formatOf(r);
    return out;
}

std::optional<PrintFormat> FormatStore::find(qint64 id) const
{
    return firstFormat(m_db, QStringLiteral("select 编号,格式名称,默认 from DT_打印格式 where 编号=?"), {id});
}

std::optional<PrintFormat> FormatStore::findByName(const QString& name) const
{
    // With duplicate names the lowest 编号 wins: of rows 3 and 7, row 3 is returned, although list()
    // would show 7 first.
    return firstFormat(m_db, QStringLiteral("select 编号,格式名称,默认 from DT_打印格式 where 格式名称=? order by 编号"),
                       {name});
}

std::optional<PrintFormat> FormatStore::defaultFormat() const
{
    return firstFormat(m_db, QStringLiteral("select 编号,格式名称,默认 from DT_打印格式 where 默认 = '1' order by 编号"),
                       {});
}

std::optional<QByteArray> FormatStore::readFile(qint64 id) const
{
    const QList<QSqlRecord> rows = m_db.rows(QStringLiteral("select 文件 from DT_打印格式 where 编号=?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariant v = rows.first().value(0);
    // A Null blob is given as empty bytes, which keeps it apart from nullopt, the answer for a
    // missing row.
    if (v.isNull())
        return QByteArray();
    return v.toByteArray();
}

qint64 FormatStore::insert(const QString& name, const QByteArray& bytes)
{
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("insert into DT_打印格式 (格式名称, 文件) values (?, ?)"), {name, blobValue(bytes)});
    // Read directly after the insert, before another statement could change the last id.
    const qint64 id = m_db.lastInsertId();
    tx.commit();
    return id;
}

bool FormatStore::replace(const QString& name, const QByteArray& bytes)
{
    // The lookup is inside the transaction so that the row found is the row updated. When the name
    // is missing, the early return leaves without a commit, and nothing has been written by then.
    Transaction tx(m_db);
    const std::optional<PrintFormat> row = findByName(name);
    if (!row)
        return false;
    m_db.exec(QStringLiteral("update DT_打印格式 set 文件=? where 编号=?"), {blobValue(bytes), row->id});
    tx.commit();
    return true;
}

bool FormatStore::remove(qint64 id)
{
    Transaction tx(m_db);
    // exec gives the number of rows affected; 0 means that the id did not exist.
    const int n = m_db.exec(QStringLiteral("delete from DT_打印格式 where 编号=?"), {id});
    tx.commit();
    return n > 0;
}

void FormatStore::setDefaultMarks(const QList<qint64>& ids)
{
    Transaction tx(m_db);
    // Clearing comes first, or it would wipe the marks set by the loop. An empty ids leaves no
    // default at all, and an id without a row changes nothing.
    m_db.exec(QStringLiteral("update DT_打印格式 set 默认=''"));
    for (qint64 id : ids)
        m_db.exec(QStringLiteral("update DT_打印格式 set 默认='1' where 编号=?"), {id});
    tx.commit();
}

QString formatNameOfFile(const QString& path)
{
    // lastIndexOf gives -1 for a separator that is absent, so the larger value is the last
    // separator of either kind. "C:\a/b.v2.x" becomes "b.v2.x" and, cut at its last dot, "b.v2".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    QString file = slash >= 0 ? path.mid(slash + 1) : path;
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        file.truncate(dot);
    return file.trimmed();
}

bool isSafeFormatName(const QString& name)
{
    // The test is made on the trimmed name, so " .. " is refused too. Code that builds a path must
    // use the trimmed name as well, as workingFilePath does.
    const QString n = name.trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        return false;
    return !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) && !n.contains(QChar(0));
}

QString workingFilePath(const QString& folder, const QString& name)
{
    if (!isSafeFormatName(name))
        return QString();
    return QDir(folder).filePath(name.trimmed());
}

} // namespace orl
