#include "platform/sheet/SheetDates.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace orl {

SheetFormatKind builtInFormatKind(int id)
{
    switch (id) {
    case 14: case 15: case 16: case 17: case 22:
    case 27: case 28: case 29: case 30: case 31: case 36:
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
        return SheetFormatKind::Date;
    case 18: case 19: case 20: case 21:
    case 32: case 33: case 34: case 35:   // h"时"mm"分", 上午/下午h"时"mm"分"ss"秒" ...
    case 45: case 47: case 55: case 56:
        return SheetFormatKind::Time;
    case 46:
        return SheetFormatKind::Elapsed;
    default:
        return SheetFormatKind::Number;
    }
}

SheetFormatKind formatCodeKind(const QString& code)
{
    // One pass, whatever the code's length or its brackets: a hostile file
    // may hold a code of a million characters.
    QString plain;
    bool quoted = false;
    bool elapsed = false;
    qsizetype bracket = 0;
    // The part in the brackets that opened last at depth 0: empty so far,
    // and only h, m and s so far.
    bool bracketEmpty = true;
    bool bracketCounts = true;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            ++i;   // the next character is literal
        } else if (ch == QLatin1Char('[')) {
            if (bracket++ == 0) {
                bracketEmpty = true;
                bracketCounts = true;
            }
        } else if (ch == QLatin1Char(']') && bracket > 0) {
            // [h], [mm], [ss]: hours (minutes, seconds) counted past a day.
            if (--bracket == 0 && !bracketEmpty && bracketCounts)
                elapsed = true;
        } else if (bracket > 0) {
            const QChar c = ch.toLower();
            bracketEmpty = false;
            bracketCounts = bracketCounts && (c == QLatin1Char('h') || c == QLatin1Char('m') || c == QLatin1Char('s'));
        } else {
            plain += ch.toLower();   // a stray "]" included: a character like any other
        }
    }
    if (plain.contains(QLatin1String("general")))
        return SheetFormatKind::Number;
    const auto has = [&plain](char c) { return plain.contains(QLatin1Char(c)); };
    // "aaa" and "aaaa" are the Chinese weekday ("周三", "星期三"): a date.
    if (has('y') || has('d') || plain.contains(QLatin1String("aaa")))
        return SheetFormatKind::Date;
    if (elapsed)
        return SheetFormatKind::Elapsed;
    if (has('h') || has('s'))
        return SheetFormatKind::Time;
    if (has('m'))
        return SheetFormatKind::Date;   // a month
    return SheetFormatKind::Number;
}

QVariant sheetDateValue(double serial, bool date1904, SheetFormatKind kind)
{
    // The last day a spreadsheet program shows, 9999-12-31, in either date
    // system (the 1904 system counts 1,462 days fewer).
    const double lastDay = date1904 ? 2957003 : 2958465;
    if (kind == SheetFormatKind::Number || !std::isfinite(serial) || serial < 0 || serial >= lastDay + 1)
        return serial;
    const QLatin1Char zero('0');
    if (kind == SheetFormatKind::Elapsed) {
        const qint64 total = std::llround(serial * 86400.0);
        return QStringLiteral("%1:%2:%3")
            .arg(total / 3600, 2, 10, zero)
            .arg(total / 60 % 60, 2, 10, zero)
            .arg(total % 60, 2, 10, zero);
    }
    // To the nearest second, as spreadsheet programs show a time.
    double days = std::floor(serial);
    qint64 seconds = std::llround((serial - days) * 86400.0);
    // The 1900 system has no day 0 ("1900-01-00"): below one day, a date
    // format shows only the time of day, like a time format.
    if (kind == SheetFormatKind::Date && !date1904 && days < 1)
        kind = SheetFormatKind::Time;
    // A time of day stays in its day: 23:59:59.9 reads 23:59:59, never the
    // next day's midnight.
    if (kind == SheetFormatKind::Time)
        return QTime(0, 0).addSecs(int(std::min<qint64>(seconds, 86399))).toString(QStringLiteral("HH:mm:ss"));
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
        if (days > lastDay)
            return serial;   // 9999-12-31 23:59:59.6 has no next day to show
    }
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 system counts a 29 February 1900 that never was.
    if (!date1904 && days < 60)
        days += 1;
    const QDate date = epoch.addDays(qint64(days));
    if (seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds))).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// Reads `count` digits at `at` into *value and moves past them.
bool digits(QStringView s, qsizetype& at, int count, int* value)
{
    if (at + count > s.size())
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t u = s.at(at + i).unicode();
        if (u < '0' || u > '9')
            return false;
        v = v * 10 + (u - '0');
    }
    *value = v;
    at += count;
    return true;
}

bool isDigit(QStringView s, qsizetype at)
{
    return at < s.size() && s.at(at).unicode() >= '0' && s.at(at).unicode() <= '9';
}

// A calendar date, extended ("2024-01-02") or basic ("20240102").
bool isoDate(QStringView s, qsizetype& at, QDate* date)
{
    int y = 0, m = 0, d = 0;
    if (!digits(s, at, 4, &y))
        return false;
    const bool extended = at < s.size() && s.at(at) == QLatin1Char('-');
    if (extended)
        ++at;
    if (!digits(s, at, 2, &m))
        return false;
    if (extended && !(at < s.size() && s.at(at) == QLatin1Char('-')))
        return false;
    if (extended)
        ++at;
    if (!digits(s, at, 2, &d))
        return false;
    *date = QDate(y, m, d);
    return date->isValid();
}

// A time of day to the second: "hh:mm", "hh:mm:ss" or, when basic is
// allowed, "hhmm" and "hhmmss"; a fraction of the last part (after "." or
// ",") is dropped, as a clock shows the time. "24:00:00" is the end of the
// day (86400); a leap second counts as the second before it.
bool isoTime(QStringView s, qsizetype& at, bool basicAllowed, int* seconds)
{
    int h = 0, m = 0, sec = 0;
    if (!digits(s, at, 2, &h))
        return false;
    const bool extended = at < s.size() && s.at(at) == QLatin1Char(':');
    if (!extended && !basicAllowed)
        return false;
    if (extended)
        ++at;
    if (!digits(s, at, 2, &m))
        return false;
    if ((extended && at < s.size() && s.at(at) == QLatin1Char(':')) || (!extended && isDigit(s, at))) {
        if (extended)
            ++at;
        if (!digits(s, at, 2, &sec))
            return false;
    }
    bool fraction = false;
    if (at < s.size() && (s.at(at) == QLatin1Char('.') || s.at(at) == QLatin1Char(','))) {
        ++at;
        if (!isDigit(s, at))
            return false;
        while (isDigit(s, at)) {
            fraction = fraction || s.at(at) != QLatin1Char('0');
            ++at;
        }
    }
    if (h == 24 && (m != 0 || sec != 0 || fraction))
        return false;
    if (h > 24 || m > 59 || sec > 60)
        return false;
    *seconds = h * 3600 + m * 60 + std::min(sec, 59);
    return true;
}

// A zone after the time: "Z", "+hh:mm", "+hhmm" or "+hh" (or "-").
bool isoZone(QStringView s, qsizetype& at)
{
    if (at >= s.size())
        return true;
    if (s.at(at) == QLatin1Char('Z') || s.at(at) == QLatin1Char('z')) {
        ++at;
        return true;
    }
    if (s.at(at) != QLatin1Char('+') && s.at(at) != QLatin1Char('-') && s.at(at) != QChar(0x2212))
        return false;
    ++at;
    int h = 0, m = 0;
    if (!digits(s, at, 2, &h))
        return false;
    if (at < s.size() && s.at(at) == QLatin1Char(':')) {
        ++at;
        if (!digits(s, at, 2, &m))
            return false;
    } else if (isDigit(s, at) && !digits(s, at, 2, &m)) {
        return false;
    }
    return h <= 23 && m <= 59;
}

} // namespace

QString sheetIsoDateText(QStringView iso)
{
    const QStringView t = iso.trimmed();
    if (t.isEmpty())
        return QString();
    qsizetype at = 0;
    QDate date;
    int seconds = -1;
    const bool timeOnly = t.size() > 2 && (t.at(0) == QLatin1Char('T') || t.at(0) == QLatin1Char('t') ||
                                           t.at(2) == QLatin1Char(':'));
    if (timeOnly) {
        const bool designated = !isDigit(t, 0);
        if (designated)
            ++at;
        // Without its "T" only the extended form is a time ("1230" is a year).
        if (!isoTime(t, at, designated, &seconds))
            return QString();
    } else {
        if (!isoDate(t, at, &date))
            return QString();
        // "T", or the blank that some programs write in its place.
        if (at < t.size() && (t.at(at) == QLatin1Char('T') || t.at(at) == QLatin1Char('t') ||
                              t.at(at) == QLatin1Char(' '))) {
            ++at;
            if (!isoTime(t, at, true, &seconds))
                return QString();
        }
    }
    // A cell holds a date and a time of day without a zone: the offset is
    // dropped and the time kept as written, the time the writer's clock
    // showed. Moving it to another zone would change the date of a value
    // written near midnight.
    if (!isoZone(t, at) || at != t.size())
        return QString();
    if (!date.isValid())
        return QTime(0, 0).addSecs(seconds % 86400).toString(QStringLiteral("HH:mm:ss"));
    if (seconds >= 86400) {
        seconds -= 86400;
        date = date.addDays(1);
    }
    if (seconds <= 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(date, QTime(0, 0).addSecs(seconds)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace orl
