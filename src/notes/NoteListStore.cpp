/*
 * Supplies the note list's columns and default query, and wraps deletion and bulk state changes in
 * transactions that take effect only when commit is reached.
 */
#include "notes/NoteListStore.h"

#include "services/StateStamps.h"

namespace orl {

// Keep this order in step with the SELECT in defaultQuery.
QStringList NoteListStore::columns()
{
    return {QStringLiteral("序号"),     QStringLiteral("送货单号"), QStringLiteral("送货日期"),
            QStringLiteral("客户名称"), QStringLiteral("数量"),     QStringLiteral("金额"),
            QStringLiteral("制单日期"), QStringLiteral("单据状态")};
}

BoundSql NoteListStore::defaultQuery()
{
    // A note without any state is listed too; only void notes are left out.
    return {QStringLiteral("SELECT 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单日期, 单据状态 "
                           "FROM DV_送货单列表 WHERE ifnull(单据状态, '') <> ? ORDER BY 序号 DESC"),
            {zhuangtai::YiZuoFei}};
}

void NoteListStore::removeNote(const QString& danHao)
{
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM T_开单_主信息 WHERE 送货单号 = ?"), {danHao});
    m_db.exec(QStringLiteral("DELETE FROM T_开单_明细 WHERE 送货单号 = ?"), {danHao});
    tx.commit();
}

void NoteListStore::setStates(const QStringList& danHaos, const QString& state)
{
    Transaction tx(m_db);
    for (const QString& n : danHaos) {
        try {
            setNoteState(m_db, state, n);   // a failure rolls the whole batch back
        } catch (const StampError& e) {
            // Leaving by exception skips the commit. With notes A, B and C, a refusal at B undoes
            // A's change, C is never tried, and the error names B.
            throw BatchStateError(e, n);
        }
    }
    tx.commit();
}

} // namespace orl
