/*
 * Helpers shared by the master-data windows: filling a grid together with its row count, reading
 * pick lists and wording failures.
 */
#include "masterdata/MasterCommon.h"

#include "platform/grid/ListGrid.h"
#include "platform/grid/ListGridModel.h"

#include <QLabel>
#include <QSqlRecord>

namespace orl::masterdata {

// The wrapper adds no placeholders of its own, so q.params still match one for one.
BoundSql countQuery(const BoundSql& q)
{
    return {QStringLiteral("SELECT COUNT(*) FROM (") + q.sql + QStringLiteral(")"), q.params};
}

bool bindList(ListGrid& grid, Database& db, const BoundSql& q, QLabel& countLabel, int& count)
{
    // Binding comes first because count and label may change only once the grid shows the new
    // rows.
    if (!grid.bind(db, q.sql, q.params))
        return false;
    // Stays false both when the query throws and when its result is no integer, so the two cases
    // share one fallback.
    bool counted = false;
    try {
        count = db.scalar(countQuery(q).sql, q.params).toInt(&counted);
    } catch (const DbError&) {
        // Counted from the rows below.
    }
    if (!counted) {
        // The rows read are a count only when they are all of them.
        if (!grid.gridModel()->fetchAll())
            return false;
        count = grid.rowCount();
    }
    countLabel.setText(QString::number(count) + QStringLiteral("条记录"));
    return true;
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
    // The description follows directly, without a separator.
    QString text = QStringLiteral("出错了，位置是") + source + QStringLiteral(".frm");
    if (!procedure.isEmpty())
        text += QStringLiteral("，过程是") + procedure;
    return text + description;
}

} // namespace orl::masterdata
