#pragma once
#include "platform/db/BoundSql.h"
#include "services/SearchText.h"

#include <QString>
#include <QStringList>

class QLabel;

namespace orl {
class ListGrid;
}

namespace orl::masterdata {

// "SELECT COUNT(*)" over the rows of a list statement, with the same values.
BoundSql countQuery(const BoundSql& q);

// Shows a list statement in grid, and its row count in count and countLabel
// ("N条记录"). A failing statement leaves all three as they were (false).
// A count that cannot be read is the rows fetched instead; when those cannot
// all be read either, the count and its label stay as they were (false).
bool bindList(ListGrid& grid, Database& db, const BoundSql& q, QLabel& countLabel, int& count);

using orl::trimBlanks;

// 名称 of one pick-list kind (DT_基础资料), blanks at both ends removed, in
// table order. Throws DbError.
QStringList pickListNames(Database& db, const QString& kind);

// "出错了，位置是" + source + ".frm" + ("，过程是" + procedure when given) +
// description: the text the master-data windows show for a failed statement.
QString failureText(const QString& source, const QString& procedure, const QString& description);

} // namespace orl::masterdata
