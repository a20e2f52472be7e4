#include "services/DanHaoRule.h"

#include "platform/db/Database.h"
#include "platform/text/VbNumber.h"
#include "services/Settings.h"
#include "services/TextServices.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <climits>
#include <cstring>
#include <sqlite3.h>

namespace orl {

namespace {

const QString kNumToken = QStringLiteral("[NUM]");
constexpr int kMaxSerialDigits = 18; // fits a qint64 with room for +1

qint64 below(int digits) // 10^digits, capped
{
    qint64 p = 1;
    for (int i = 0; i < digits && i < kMaxSerialDigits; ++i)
        p *= 10;
    return p;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// orl_danhao_serial(number, head, tail, width): the serial of number in the
// series, or NULL when it does not belong to it (see DanHaoRule::serialOf).
void sqlSerial(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* x = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int xn = sqlite3_value_bytes(argv[0]);
    const auto* h = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int hn = sqlite3_value_bytes(argv[1]);
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
    const int tn = sqlite3_value_bytes(argv[2]);
    const int width = sqlite3_value_int(argv[3]);
    const auto serial = DanHaoRule::serialOf(x, xn, QByteArray::fromRawData(h ? h : "", hn),
                                             QByteArray::fromRawData(t ? t : "", tn), width);
    if (serial)
        sqlite3_result_int64(ctx, *serial);
    else
        sqlite3_result_null(ctx);
}

bool registerSerialFunction(sqlite3* handle)
{
    return handle
           && sqlite3_create_function_v2(handle, "orl_danhao_serial", 4,
                                         SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlSerial, nullptr,
                                         nullptr, nullptr)
                  == SQLITE_OK;
}

// The value read for a setting: "" when the value is unreadable.
QString setting(const QString& name, const QList<QSqlRecord>& rows)
{
    try {
        return getCanShu(name, rows);
    } catch (const DbError&) {
        return QString();
    }
}

} // namespace

DanHaoRule::DanHaoRule(Database& db, Clock clock) : m_db(db), m_clock(std::move(clock)) {}

QDate DanHaoRule::today() const
{
    return m_clock ? m_clock() : QDate::currentDate();
}

std::optional<DanHaoSettings> DanHaoRule::readSettings()
{
    QList<QSqlRecord> rows;
    try {
        rows = danJuCanShuRows(m_db);
    } catch (const DbError&) {
        return std::nullopt;
    }
    DanHaoSettings s;
    s.link = setting(QStringLiteral("连接符"), rows);
    s.pre = setting(QStringLiteral("前缀"), rows);
    s.post = setting(QStringLiteral("后缀"), rows);
    s.start = setting(QStringLiteral("起始编号"), rows);
    s.rule = setting(QStringLiteral("组合规则"), rows);
    return s;
}

DanHaoLayout DanHaoRule::layout(const DanHaoSettings& s, const QString& customerCode, const QDate& date)
{
    QString text = s.rule;
    text.replace(QStringLiteral("[CN]"), clean_input(customerCode));
    text.replace(QStringLiteral("[YYYY]"), date.toString(QStringLiteral("yyyy")));
    text.replace(QStringLiteral("[YY]"), date.toString(QStringLiteral("yy")));
    text.replace(QStringLiteral("[MM]"), date.toString(QStringLiteral("MM")));
    text.replace(QStringLiteral("[DD]"), date.toString(QStringLiteral("dd")));
    text.replace(QStringLiteral("[LINK]"), s.link);
    text.replace(QStringLiteral("[PRE]"), s.pre);
    text.replace(QStringLiteral("[POST]"), s.post);

    DanHaoLayout l;
    l.start = s.start;
    const qsizetype pos = text.indexOf(kNumToken);
    if (pos < 0) {
        l.head = text;
        return l;
    }
    l.hasSerial = true;
    l.head = text.left(pos);
    l.tail = text.mid(pos + kNumToken.size());
    l.tail.replace(kNumToken, s.start);
    return l;
}

const QString DanHaoRule::kSampleCustomer = QStringLiteral("ABC1");

QString DanHaoRule::preview(const DanHaoSettings& stored, const QString& rule, const QDate& date)
{
    DanHaoSettings s = stored;
    s.rule = rule;
    return layout(s, kSampleCustomer, date).assembled();
}

QString DanHaoRule::preview(const QString& rule)
{
    const auto s = readSettings();
    return s ? preview(*s, rule, today()) : rule;
}

std::optional<qint64> DanHaoRule::serialOf(const char* x, int xn, const QByteArray& head, const QByteArray& tail,
                                           int width)
{
    const int hn = int(head.size());
    const int tn = int(tail.size());
    if (xn < hn + tn)
        return std::nullopt;
    if (hn && std::memcmp(x, head.constData(), size_t(hn)) != 0)
        return std::nullopt;
    if (tn && std::memcmp(x + xn - tn, tail.constData(), size_t(tn)) != 0)
        return std::nullopt;
    const char* r = x + hn;
    const int rn = xn - hn - tn;
    // Width of the serial place in characters (UTF-8 lead bytes).
    int chars = 0;
    for (int i = 0; i < rn; ++i)
        if ((static_cast<unsigned char>(r[i]) & 0xC0) != 0x80)
            ++chars;
    if (chars < width)
        return std::nullopt;
    int digits = 0;
    while (digits < rn && isDigit(r[digits]))
        ++digits;
    if (chars > width && digits != rn)
        return std::nullopt; // a wider serial must be all digits
    if (digits > kMaxSerialDigits)
        return std::nullopt;
    qint64 n = 0;
    for (int i = 0; i < digits; ++i)
        n = n * 10 + (r[i] - '0');
    return n;
}

std::optional<qint64> DanHaoRule::serialOf(const QString& number, const DanHaoLayout& l)
{
    if (!l.hasSerial)
        return std::nullopt;
    const QByteArray x = number.toUtf8();
    return serialOf(x.constData(), int(x.size()), l.head.toUtf8(), l.tail.toUtf8(), l.width());
}

QString DanHaoRule::numberFor(const DanHaoLayout& l, qint64 next)
{
    if (!l.hasSerial)
        return l.head;
    const double start = vbVal(l.start).value_or(0.0);
    if (start >= double(next))
        return l.assembled();
    return l.head + QString::number(next).rightJustified(l.width(), QLatin1Char('0')) + l.tail;
}

qint64 DanHaoRule::nextSerial(const DanHaoLayout& l)
{
    if (!l.hasSerial)
        return 0;
    if (!registerSerialFunction(m_db.nativeHandle())) {
        qint64 next = 0;
        for (const QSqlRecord& r : m_db.rows(QStringLiteral("select 送货单号 from T_开单_主信息"))) {
            const QVariant v = r.value(0);
            if (v.isNull())
                continue;
            if (const auto n = serialOf(v.toString(), l); n && *n >= next)
                next = *n + 1;
        }
        return next;
    }
    if (l.head.isEmpty())
        return nextSerialWithoutHead(l);
    QString sql = QStringLiteral("SELECT max(orl_danhao_serial(送货单号, ?, ?, ?)) FROM T_开单_主信息");
    Params params{l.head, l.tail, l.width()};
    {
        // Every number that begins with head lies in [head, head + U+10FFFF);
        // the column compares without regard to ASCII case, so the range holds
        // a superset that the function narrows to exact matches.
        const char32_t top = 0x10FFFF;
        sql += QStringLiteral(" WHERE 送货单号 >= ? AND 送货单号 < ?");
        params << l.head << l.head + QString::fromUcs4(&top, 1);
    }
    const QVariant max = m_db.scalar(sql, params);
    return max.isNull() ? 0 : max.toLongLong() + 1;
}

// Without a head every stored number is a candidate. The highest serial
// made of digits alone is found by one seek where the tail allows it, else
// by walking the numbers by length. Serials of the exact width that do not
// consist of digits count by their leading digits and are below
// 10^(width-1): that length is read whole only when no higher serial was
// found.
qint64 DanHaoRule::nextSerialWithoutHead(const DanHaoLayout& l)
{
    const int tailChars = int(l.tail.toUcs4().size()); // as SQLite's length() counts
    const int shortest = l.width() + tailChars;
    std::optional<qint64> best;
    if (const auto found = highestAllDigitSerial(l, tailChars))
        best = *found;
    else
        best = walkAllDigitSerials(l, tailChars);
    if (!best || *best < below(l.width() - 1) - 1) {
        const QVariant v = m_db.scalar(
            QStringLiteral("SELECT max(orl_danhao_serial(送货单号, ?, ?, ?)) FROM T_开单_主信息 "
                           "WHERE length(送货单号) = ?"),
            {l.head, l.tail, l.width(), shortest});
        if (!v.isNull() && (!best || v.toLongLong() > *best))
            best = v.toLongLong();
    }
    return best ? *best + 1 : 0;
}

// A number of the series whose serial is all digits reads, without its
// leading digits, as the tail itself: the index on that remainder finds the
// longest such number, highest first, in one seek. A tail that begins with
// a digit would lose it to the trim, so that rule walks by length instead.
// Empty optional: the seek does not apply; an empty inner value: no member.
std::optional<std::optional<qint64>> DanHaoRule::highestAllDigitSerial(const DanHaoLayout& l, int tailChars)
{
    if (!l.tail.isEmpty() && l.tail.at(0).unicode() < 128 && l.tail.at(0).isDigit())
        return std::nullopt;
    // Without the index the seek would read every number.
    if (!m_db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                     {QStringLiteral("IX_开单_主信息_单号尾")})
             .isValid())
        return std::nullopt;
    const QVariant v = m_db.scalar(
        QStringLiteral("SELECT 送货单号 FROM T_开单_主信息 WHERE ltrim(送货单号, '0123456789') = ? "
                       "AND length(送货单号) >= ? AND length(送货单号) <= ? "
                       "ORDER BY length(送货单号) DESC, 送货单号 DESC LIMIT 1"),
        {l.tail.isNull() ? QStringLiteral("") : l.tail, l.width() + tailChars, kMaxSerialDigits + tailChars});
    if (v.isNull())
        return std::optional<qint64>();
    return serialOf(v.toString(), l);
}

// The numbers are sought by length (index on length, number): a longer
// all-digit serial is a higher one, and within one length an all-digit
// serial's text orders as its value. Each length is walked down from its
// highest number, jumping past runs of numbers that cannot hold an all-digit
// serial, until a member turns up; shorter lengths are only looked at while
// they could still hold a higher serial. A walk that would step row by row
// for long (another series' serials of the same shape) gives way to
// examining every number.
std::optional<qint64> DanHaoRule::walkAllDigitSerials(const DanHaoLayout& l, int tailChars)
{
    const int shortest = l.width() + tailChars;
    std::optional<qint64> best;
    const QString nextLength = QStringLiteral(
        "SELECT length(送货单号) FROM T_开单_主信息 WHERE length(送货单号) >= ? AND length(送货单号) < ? "
        "ORDER BY length(送货单号) DESC LIMIT 1");
    // Prepared once: the walk runs it once a step.
    QSqlQuery highest(m_db.sql());
    if (!highest.prepare(QStringLiteral(
            "SELECT 送货单号 FROM T_开单_主信息 WHERE length(送货单号) = ? AND 送货单号 >= ? AND 送货单号 < ? "
            "ORDER BY 送货单号 DESC LIMIT 1")))
        throw DbError(highest.lastError().text());
    const auto highestBelow = [&highest](int chars, const QString& limit) {
        highest.bindValue(0, chars);
        highest.bindValue(1, QStringLiteral("0"));
        highest.bindValue(2, limit);
        if (!highest.exec())
            throw DbError(highest.lastError().text());
        const QVariant v = highest.next() ? highest.value(0) : QVariant();
        highest.finish();
        return v;
    };
    const QString exact = QStringLiteral(
        "SELECT 送货单号 FROM T_开单_主信息 WHERE length(送货单号) = ? AND 送货单号 = ?");
    // Numbers of another series can make the walk step row by row (a serial
    // with another tail after 后缀 changed); past this many steps every
    // number is examined at once instead.
    constexpr int kMaxSteps = 256;
    int steps = 0;
    QVariant length = m_db.scalar(nextLength, {shortest, INT_MAX});
    while (!length.isNull()) {
        const int chars = length.toInt();
        const int digits = chars - tailChars;
        if (best && *best >= below(digits) - 1)
            break; // no serial of this length or a shorter one is higher
        std::optional<qint64> found;
        // ':' follows '9': every number of this length whose serial is all digits lies below it.
        QString limit = QStringLiteral(":");
        while (digits <= kMaxSerialDigits && !found) {
            if (++steps > kMaxSteps) {
                const QVariant all = m_db.scalar(
                    QStringLiteral("SELECT max(orl_danhao_serial(送货单号, ?, ?, ?)) FROM T_开单_主信息 "
                                   "WHERE length(送货单号) >= ?"),
                    {l.head, l.tail, l.width(), shortest});
                return all.isNull() ? std::nullopt : std::optional<qint64>(all.toLongLong());
            }
            const QVariant v = highestBelow(chars, limit);
            if (v.isNull())
                break;
            const QString x = v.toString();
            int p = 0;
            while (p < digits && x.at(p).isDigit() && x.at(p).unicode() < 128)
                ++p;
            if (p == digits) {
                // An all-digit serial; the tail must match exactly (the
                // column ignores case).
                const QString wanted = x.left(digits) + l.tail;
                for (const QSqlRecord& r : m_db.rows(exact, {chars, wanted}))
                    if (r.value(0).toString() == wanted)
                        found = serialOf(wanted, l);
                limit = x.left(digits); // everything that begins with it lies above
            } else if (x.at(p) > QLatin1Char('9')) {
                limit = x.left(p) + QLatin1Char(':');
            } else {
                limit = x.left(p);
            }
        }
        if (found && (!best || *found > *best))
            best = found;
        length = m_db.scalar(nextLength, {shortest, chars});
    }
    return best;
}

QString DanHaoRule::getDanHao2(const QString& customerCode)
{
    const auto s = readSettings();
    if (!s)
        return QString();
    const DanHaoLayout l = layout(*s, customerCode, today());
    try {
        return numberFor(l, nextSerial(l));
    } catch (const DbError&) {
        return QString();
    }
}

QString DanHaoRule::getDanHao2Scan(const QString& customerCode, const std::function<void()>& perRow)
{
    const auto s = readSettings();
    if (!s)
        return QString();
    const DanHaoLayout l = layout(*s, customerCode, today());
    qint64 next = 0;
    try {
        QSqlQuery q = m_db.run(QStringLiteral("select 送货单号 from T_开单_主信息"));
        while (q.next()) {
            if (perRow)
                perRow();
            const QVariant v = q.value(0);
            if (v.isNull())
                continue;
            if (const auto n = serialOf(v.toString(), l); n && *n >= next)
                next = *n + 1;
        }
    } catch (const DbError&) {
        return QString();
    }
    return numberFor(l, next);
}

} // namespace orl
