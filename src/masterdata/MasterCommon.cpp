#include "masterdata/MasterCommon.h"

#include <QCoreApplication>

namespace orl::masterdata {

ListQuery countQuery(const ListQuery& q)
{
    return {QStringLiteral("SELECT COUNT(*) FROM (") + q.sql + QStringLiteral(")"), q.params};
}

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString programCaption()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("OrleskNote") : name;
}

QString failureText(const QString& source, const QString& procedure, const QString& description)
{
    QString text = QStringLiteral("出错了，位置是") + source + QStringLiteral(".frm");
    if (!procedure.isEmpty())
        text += QStringLiteral("，过程是") + procedure;
    return text + description;
}

} // namespace orl::masterdata
