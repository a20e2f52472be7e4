#include "masterdata/MasterCommon.h"

#include "platform/prompt/Prompt.h"

namespace orl::masterdata {

ListQuery countQuery(const ListQuery& q)
{
    return {QStringLiteral("SELECT COUNT(*) FROM (") + q.sql + QStringLiteral(")"), q.params};
}

QString programCaption()
{
    return programTitle();
}

QString failureText(const QString& source, const QString& procedure, const QString& description)
{
    QString text = QStringLiteral("出错了，位置是") + source + QStringLiteral(".frm");
    if (!procedure.isEmpty())
        text += QStringLiteral("，过程是") + procedure;
    return text + description;
}

} // namespace orl::masterdata
