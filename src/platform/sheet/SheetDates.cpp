#include "platform/sheet/SheetDates.h"

#include <QDateTime>
#include <cmath>

namespace orl {

bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool isDateFormatCode(const QString& code)
{
    QString plain;
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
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
            ++bracket;
        } else if (ch == QLatin1Char(']')) {
            bracket = qMax(0, bracket - 1);
        } else if (bracket == 0) {
            plain += ch.toLower();
        }
    }
    if (plain.contains(QLatin1String("general")))
        return false;
    for (QChar ch : plain) {
        if (ch == QLatin1Char('y') || ch == QLatin1Char('m') || ch == QLatin1Char('d') || ch == QLatin1Char('h') ||
            ch == QLatin1Char('s'))
            return true;
    }
    return false;
}

QVariant sheetDateValue(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return serial;
    // To the nearest second, as spreadsheet programs show a time.
    double days = std::floor(serial);
    qint64 seconds = std::llround((serial - days) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 system counts a 29 February 1900 that never was.
    if (!date1904 && days < 60)
        days += 1;
    const QDate date = epoch.addDays(qint64(days));
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    if (seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    if (serial < 1)
        return time.toString(QStringLiteral("HH:mm:ss"));
    return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString sheetIsoDateText(QStringView iso)
{
    const QString t = iso.trimmed().toString();
    if (t.isEmpty())
        return QString();
    QDate date;
    QString timePart;
    if (t.startsWith(QLatin1Char('T'))) {
        timePart = t.mid(1);
    } else {
        const qsizetype at = t.indexOf(QLatin1Char('T'));
        date = QDate::fromString(at < 0 ? t : t.left(at), Qt::ISODate);
        if (!date.isValid())
            return QString();
        if (at < 0)
            return date.toString(QStringLiteral("yyyy-MM-dd"));
        timePart = t.mid(at + 1);
    }
    // A zone after the time would move the date: the cell shows local time.
    if (timePart.endsWith(QLatin1Char('Z')))
        timePart.chop(1);
    const QTime time = QTime::fromString(timePart, Qt::ISODateWithMs);
    if (!time.isValid())
        return QString();
    qint64 seconds = std::llround(time.msecsSinceStartOfDay() / 1000.0);
    if (!date.isValid())
        return QTime(0, 0).addSecs(int(seconds % 86400)).toString(QStringLiteral("HH:mm:ss"));
    if (seconds >= 86400) {
        seconds -= 86400;
        date = date.addDays(1);
    }
    if (seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds))).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace orl
