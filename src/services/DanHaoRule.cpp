#include "services/DanHaoRule.h"

#include "platform/db/Database.h"
#include "services/Settings.h"
#include "services/TextServices.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>
#include <sqlite3.h>

namespace orl {

namespace {

const QString kNumToken = QStringLiteral("[NUM]");
constexpr int kMaxSerialDigits = 18; // fits a qint64 with room for +1

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The series the serial function reads numbers of. Head, tail and width are
// the statement's parameters, the same for every number it reads: they are
// read once per statement and kept beside it (SQLite's auxiliary data)
// rather than read again for each of the hundreds of thousands of numbers.
struct SerialSeries {
    QByteArray head;
    QByteArray tail;
    int width = 0;
};

QByteArray utf8Argument(sqlite3_value* v)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return text ? QByteArray(text, sqlite3_value_bytes(v)) : QByteArray();
}

// orl_danhao_serial(number, head, tail, width): the serial of number in the
// series, or NULL when it does not belong to it (see DanHaoRule::serialOf).
void sqlSerial(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* kept = static_cast<const SerialSeries*>(sqlite3_get_auxdata(ctx, 1));
    SerialSeries read;
    if (!kept)
        read = SerialSeries{utf8Argument(argv[1]), utf8Argument(argv[2]), sqlite3_value_int(argv[3])};
    const SerialSeries& series = kept ? *kept : read;
    const auto* x = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int xn = sqlite3_value_bytes(argv[0]);
    const auto serial = DanHaoRule::serialOf(x, xn, series.head, series.tail, series.width);
    if (serial == DanHaoRule::kTooLarge)
        sqlite3_result_error(ctx, "送货单号的流水号超过18位，无法再往后编号", -1);
    else if (serial)
        sqlite3_result_int64(ctx, *serial);
    else
        sqlite3_result_null(ctx);
    // Last, as SQLite may free the kept copy at once.
    if (!kept)
        sqlite3_set_auxdata(ctx, 1, new SerialSeries(std::move(read)),
                            [](void* p) { delete static_cast<SerialSeries*>(p); });
}

// The value read for a setting: "" when the value is unreadable.
QString setting(const QString& name, const QList<QSqlRecord>& rows)
{
    try {
        return getCanShu(name, rows);
    } catch (const DbError&) {
        // An unreadable value counts as not set, as the rule's defaults say.
        return QString();
    }
}

} // namespace

DanHaoRule::DanHaoRule(Database& db, Clock clock) : m_db(db), m_clock(std::move(clock)) {}

QDate DanHaoRule::today() const
{
    return m_clock ? m_clock() : QDate::currentDate();
}

bool DanHaoRule::registerSqlFunction(Database& db, QString* error)
{
    sqlite3* handle = db.nativeHandle();
    const int rc = handle ? sqlite3_create_function_v2(handle, "orl_danhao_serial", 4,
                                                       SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlSerial,
                                                       nullptr, nullptr, nullptr)
                          : SQLITE_MISUSE;
    if (rc == SQLITE_OK)
        return true;
    if (error)
        *error = QStringLiteral("无法注册编号函数 orl_danhao_serial：%1").arg(QString::fromUtf8(sqlite3_errstr(rc)));
    return false;
}

namespace {

DanHaoSettings settingsFrom(const QList<QSqlRecord>& rows)
{
    DanHaoSettings s;
    s.link = setting(QStringLiteral("连接符"), rows);
    s.pre = setting(QStringLiteral("前缀"), rows);
    s.post = setting(QStringLiteral("后缀"), rows);
    s.start = setting(QStringLiteral("起始编号"), rows);
    s.rule = setting(QStringLiteral("组合规则"), rows);
    return s;
}

// Blanks at the start of a text (QString::trimmed's blanks).
QString withoutLeadingBlanks(const QString& t)
{
    qsizetype i = 0;
    while (i < t.size() && t.at(i).isSpace())
        ++i;
    return t.mid(i);
}

QString withoutTrailingBlanks(const QString& t)
{
    qsizetype n = t.size();
    while (n > 0 && t.at(n - 1).isSpace())
        --n;
    return t.left(n);
}

} // namespace

std::optional<DanHaoSettings> DanHaoRule::readSettings()
{
    try {
        return settingsFrom(danJuCanShuRows(m_db));
    } catch (const DbError&) {
        // The caller tells an unreadable table from empty settings.
        return std::nullopt;
    }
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
        l.head = text.trimmed();
        return l;
    }
    l.hasSerial = true;
    l.head = withoutLeadingBlanks(text.left(pos));
    l.tail = text.mid(pos + kNumToken.size());
    l.tail.replace(kNumToken, s.start);
    l.tail = withoutTrailingBlanks(l.tail);
    // An empty 起始编号 gives a first number without a serial: the blanks
    // beside it are then at the number's edge, and go as well.
    if (l.start.isEmpty()) {
        if (l.head.isEmpty())
            l.tail = withoutLeadingBlanks(l.tail);
        if (l.tail.isEmpty())
            l.head = withoutTrailingBlanks(l.head);
    }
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

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Equal bytes without regard to ASCII case, as the number column compares.
bool sameText(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

// The value of the leading digits of r; kTooLarge past 18 significant digits.
qint64 leadingValue(const char* r, int rn)
{
    int i = 0;
    while (i < rn && r[i] == '0')
        ++i;
    qint64 n = 0;
    int significant = 0;
    for (; i < rn && isDigit(r[i]); ++i) {
        if (++significant > kMaxSerialDigits)
            return DanHaoRule::kTooLarge;
        n = n * 10 + (r[i] - '0');
    }
    return n;
}

} // namespace

std::optional<qint64> DanHaoRule::serialOf(const char* x, int xn, const QByteArray& head, const QByteArray& tail,
                                           int width)
{
    const int hn = int(head.size());
    const int tn = int(tail.size());
    if (xn < hn + tn)
        return std::nullopt;
    if (!sameText(x, head.constData(), hn) || !sameText(x + xn - tn, tail.constData(), tn))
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
    if (chars > width) {
        // Only a serial that outgrew the width: digits, no leading zero.
        if (r[0] == '0')
            return std::nullopt;
        for (int i = 0; i < rn; ++i)
            if (!isDigit(r[i]))
                return std::nullopt;
    }
    return leadingValue(r, rn);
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
    // 起始编号 counts by its leading digits, as a stored serial does: a
    // stored copy of the assembled text has pushed next past it.
    const QByteArray start = l.start.toUtf8();
    if (leadingValue(start.constData(), int(start.size())) >= next)
        return l.assembled();
    return (l.head + QString::number(next).rightJustified(l.width(), QLatin1Char('0')) + l.tail).trimmed();
}

QString DanHaoRule::serialQuery(const DanHaoLayout& l)
{
    QString sql = QStringLiteral("SELECT max(orl_danhao_serial(送货单号, ?, ?, ?)) FROM T_开单_主信息");
    // Every number that begins with head (the column ignores ASCII case, as
    // the serial function does) lies in [head, head + U+10FFFF).
    if (!l.head.isEmpty())
        sql += QStringLiteral(" WHERE 送货单号 >= ? AND 送货单号 < ?");
    return sql;
}

qint64 DanHaoRule::nextSerial(const DanHaoLayout& l)
{
    if (!l.hasSerial)
        return 0;
    Params params{l.head, l.tail, l.width()};
    if (!l.head.isEmpty()) {
        const char32_t top = 0x10FFFF;
        params << l.head << l.head + QString::fromUcs4(&top, 1);
    }
    const QVariant max = m_db.scalar(serialQuery(l), params);
    return max.isNull() ? 0 : max.toLongLong() + 1;
}

QString DanHaoRule::getDanHao2(const QString& customerCode)
{
    const DanHaoLayout l = layout(settingsFrom(danJuCanShuRows(m_db)), customerCode, today());
    return numberFor(l, nextSerial(l));
}

DanHaoLayout DanHaoRule::olderLayout(const QDate& date)
{
    DanHaoSettings s;
    s.rule = QStringLiteral("[YYYY][MM][DD][PRE][NUM]");
    s.pre = QStringLiteral("KD");
    s.start = QStringLiteral("101");
    return layout(s, QString(), date);
}

QString DanHaoRule::getDanHao()
{
    const DanHaoLayout l = olderLayout(today());
    return numberFor(l, nextSerial(l));
}

} // namespace orl
