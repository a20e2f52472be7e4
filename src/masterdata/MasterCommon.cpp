#include "masterdata/MasterCommon.h"

#include <QSqlRecord>

namespace orl::masterdata {

ListQuery countQuery(const ListQuery& q)
{
    return {QStringLiteral("SELECT COUNT(*) FROM (") + q.sql + QStringLiteral(")"), q.params};
}

QStringList pickListNames(Database& db, const QString& kind)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 名称 FROM DT_基础资料 WHERE 类别 = ?"), {kind}))
        out << trimBlanks(valueText(r.value(0)));
    return out;
}

QString failureText(const QString& source, const QString& procedure, const QString& description)
{
    QString text = QStringLiteral("出错了，位置是") + source + QStringLiteral(".frm");
    if (!procedure.isEmpty())
        text += QStringLiteral("，过程是") + procedure;
    return text + description;
}

} // namespace orl::masterdata
