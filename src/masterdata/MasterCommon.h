#pragma once
#include "platform/db/BoundSql.h"
#include "services/SearchText.h"

#include <QString>
#include <QStringList>

namespace orl::masterdata {

// A list statement with its bound values.
using ListQuery = BoundSql;

// "SELECT COUNT(*)" over the rows of a list statement, with the same values.
ListQuery countQuery(const ListQuery& q);

using orl::trimBlanks;

// 名称 of one pick-list kind (DT_基础资料), blanks at both ends removed, in
// table order. Throws DbError.
QStringList pickListNames(Database& db, const QString& kind);

// "出错了，位置是" + source + ".frm" + ("，过程是" + procedure when given) +
// description: the text the master-data windows show for a failed statement.
QString failureText(const QString& source, const QString& procedure, const QString& description);

} // namespace orl::masterdata
