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
    double days = std::floor(serial);
    qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    if (ms >= 86400000) {
        ms -= 86400000;
        days += 1;
    }
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 system counts a 29 February 1900 that never was.
    if (!date1904 && days < 60)
        days += 1;
    const QDate date = epoch.addDays(qint64(days));
    const QTime time = QTime(0, 0).addMSecs(int(ms));
    if (ms == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    if (serial < 1)
        return time.toString(QStringLiteral("HH:mm:ss"));
    return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace orl
