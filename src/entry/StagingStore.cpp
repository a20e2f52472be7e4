#include "entry/StagingStore.h"

#include "platform/db/BoundSql.h"
#include "platform/db/ScratchWrite.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/VbNumber.h"
#include "services/TextServices.h"

#include <QVariant>

namespace orl {

namespace {

QString cell(const GridRow& row, int c)
{
    return c < row.size() ? row.at(c) : QString();
}

// A whole number (optionally signed; full-width digits and Unicode blanks
// read as plain ones) or nullopt.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 v = plainFigure(text).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A number column: the cleaned text must pass the rule the save applies.
// What is staged is the number: "１２３" and "　12" stage as 123 and 12.
double numberValue(const QString& text, const QString& column)
{
    switch (linecell::numberFault(text)) {
    case linecell::NumberFault::NotANumber:
        throw DbError(QStringLiteral("%1 必须是数字：“%2”").arg(column, text));
    case linecell::NumberFault::TooLarge:
        throw DbError(QStringLiteral("%1：“%2”").arg(noteFigureTooLargeText(column), text));
    case linecell::NumberFault::None:
        break;
    }
    return linecell::value(text);
}

// The cleaned text of a cell; a number column's figure in its plain form
// first, so that Unicode blanks around it are cleaned as blanks are.
QString cleanCell(int c, const QString& text)
{
    return clean_input(linecell::isNumber(c) ? plainFigure(text) : text);
}

// Staged rows are scratch: after a crash nothing reads them back (a new note
// drops the rows of its number, loading a note drops rows its grid does not
// show). So staging writes go through ScratchWrite; typing a line would
// otherwise wait for one disk sync per keystroke that completes or changes it.


} // namespace

qint64 StagingStore::newXuHao(const QStringList& keys)
{
    qint64 m = 0;
    for (const QString& k : keys) {
        if (k.trimmed().isEmpty())
            continue;
        const auto v = wholeNumber(k);
        if (!v)
            throw DbError(QStringLiteral("类型不匹配：“%1”").arg(k));
        if (*v < m)
            m = *v;
    }
    return m - 1;
}

QVariant StagingStore::storedForm(int c, const QVariant& value)
{
    const bool number = linecell::isNumber(c);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (number)
            return value.toDouble();
        break;
    default:
        break;
    }
    QString t = cleanCell(c, valueText(value));
    if (c == col::ChengBenJia && t.isEmpty())
        t = QStringLiteral("0");
    if (c == col::ZheKou && t.isEmpty())
        t = QStringLiteral("1");
    if (number && check_num(t))
        return vbVal(t).value_or(0.0);
    return t;
}

bool StagingStore::check_line_full(const GridRow& row)
{
    for (int c : {int(col::ChanPinMingCheng), int(col::ShuLiang), int(col::DanJia), int(col::JinE)})
        if (cell(row, c).trimmed().isEmpty())
            return false;
    return true;
}

bool StagingStore::check_row_null(const GridRow& row)
{
    for (int c = col::ChanPinBianHao; c <= col::BeiZhu; ++c)
        if (!cell(row, c).trimmed().isEmpty())
            return false;
    return true;
}

qint64 StagingStore::lineKey(const GridRow& row)
{
    const QString k = clean_input(cell(row, col::XuHao));
    if (k.isEmpty())
        return -1;
    const auto v = wholeNumber(k);
    if (!v)
        throw DbError(QStringLiteral("类型不匹配：序号“%1”").arg(k));
    return *v;
}

bool StagingStore::check_temp_line(qint64 xh, const QString& no)
{
    return m_db.scalar(QStringLiteral("select 序号 from T_开单_明细_temp where 序号 = ? and 送货单号 = ?"),
                       {xh, no.trimmed()})
        .isValid();
}

Params StagingStore::lineValues(const GridRow& row) const
{
    Params v;
    for (int c : linecell::keptColumns()) {
        QString t = cleanCell(c, cell(row, c));
        if (c == col::ChengBenJia && t.isEmpty())
            t = QStringLiteral("0");
        if (c == col::ZheKou && t.isEmpty())
            t = QStringLiteral("1");
        if (linecell::isNumber(c))
            v << numberValue(t, linecell::columnName(c));
        else
            v << t;
    }
    return v;
}

void StagingStore::insertMX(const GridRow& row, int gridRow, const QString& no)
{
    const qint64 key = lineKey(row);
    try {
        Params p{key, gridRow, no.trimmed()};
        p += lineValues(row);
        const ScratchWrite scratch(m_db);
        m_db.exec(QStringLiteral("insert into T_开单_明细_temp (序号,行号,送货单号,%1) values (%2)")
                      .arg(linecell::keptColumnNames().join(QLatin1Char(',')), placeholders(p.size())),
                  p);
    } catch (const DbError&) {
        markUnstaged(key, no);
        throw;
    }
    forget(key, no);
}

void StagingStore::updateMX(const GridRow& row, int gridRow, const QString& no)
{
    const qint64 key = lineKey(row);
    try {
        QStringList sets;
        for (const QString& c : linecell::keptColumnNames())
            sets << c + QStringLiteral("=?");
        Params p = lineValues(row);
        p << gridRow << key << no.trimmed();
        const ScratchWrite scratch(m_db);
        m_db.exec(QStringLiteral("update T_开单_明细_temp set %1, 行号 = CASE WHEN 行号 = -1 THEN ? ELSE 行号 END "
                                 "where 序号 = ? and 送货单号 = ?")
                      .arg(sets.join(QLatin1Char(','))),
                  p);
    } catch (const DbError&) {
        markUnstaged(key, no);
        throw;
    }
    forget(key, no);
}

QSet<qint64> StagingStore::unstagedKeys(const QString& no) const
{
    return m_unstaged.value(no.trimmed());
}

void StagingStore::markUnstaged(qint64 xh, const QString& no)
{
    m_unstaged[no.trimmed()].insert(xh);
}

void StagingStore::forget(qint64 xh, const QString& no)
{
    const auto it = m_unstaged.find(no.trimmed());
    if (it == m_unstaged.end())
        return;
    it->remove(xh);
    if (it->isEmpty())
        m_unstaged.erase(it);
}

StagingStore::Staged StagingStore::stage(const GridRow& row, int gridRow, const QString& no)
{
    if (!check_line_full(row))
        return Staged::NotFull;
    if (check_temp_line(lineKey(row), no)) {
        updateMX(row, gridRow, no);
        return Staged::Updated;
    }
    insertMX(row, gridRow, no);
    return Staged::Inserted;
}

void StagingStore::del_line(qint64 xh, const QString& no)
{
    const QString n = no.trimmed();
    forget(xh, n); // a withdrawn line has no grid values to keep
    const ScratchWrite scratch(m_db);
    if (xh < 0) {
        m_db.exec(QStringLiteral("delete from T_开单_明细_temp where 序号 = ? and 送货单号 = ?"), {xh, n});
    } else if (xh > 0) {
        if (check_temp_line(xh, n))
            m_db.exec(QStringLiteral("update T_开单_明细_temp set 行号 = -1 where 序号 = ? and 送货单号 = ?"),
                      {xh, n});
        else
            m_db.exec(QStringLiteral("insert into T_开单_明细_temp (序号,行号,送货单号) values (?, -1, ?)"), {xh, n});
    }
}

bool StagingStore::check_temp_db(const QString& no)
{
    return m_db.scalar(QStringLiteral("select 序号 from T_开单_明细_temp where 送货单号 = ? limit 1"),
                       {no.trimmed()})
        .isValid();
}

int StagingStore::noSave(const QString& no)
{
    const int dropped = m_db.exec(QStringLiteral("delete from T_开单_明细_temp where 送货单号 = ?"), {no.trimmed()});
    m_unstaged.remove(no.trimmed());
    return dropped;
}

void StagingStore::renumber(const QString& from, const QString& to)
{
    const QString f = from.trimmed();
    const QString t = to.trimmed();
    if (f == t)
        return;
    Transaction tx(m_db);
    // The column compares without regard to case: numbers that differ only
    // in case are the same rows, which are kept and renamed.
    if (f.compare(t, Qt::CaseInsensitive) != 0)
        m_db.exec(QStringLiteral("delete from T_开单_明细_temp where 送货单号 = ?"), {t});
    m_db.exec(QStringLiteral("update T_开单_明细_temp set 送货单号 = ? where 送货单号 = ?"), {t, f});
    tx.commit();
    const QSet<qint64> failed = m_unstaged.take(f);
    if (f.compare(t, Qt::CaseInsensitive) != 0)
        m_unstaged.remove(t);
    if (!failed.isEmpty())
        m_unstaged[t] += failed;
}

QList<QSqlRecord> StagingStore::rows(const QString& no)
{
    return m_db.rows(QStringLiteral("select * from T_开单_明细_temp where 送货单号 = ? order by rowid"),
                     {no.trimmed()});
}

} // namespace orl
