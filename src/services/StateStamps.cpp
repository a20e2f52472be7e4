#include "services/StateStamps.h"

#include "platform/db/Database.h"
#include "services/MainModule.h"

#include <QDateTime>

namespace orl {

namespace {

void writeState(Database& db, const QString& state, const QString& songHuoDanHao)
{
    db.exec(QStringLiteral("update T_开单_主信息 set 单据状态 = ? where 送货单号 = ?"), {state, songHuoDanHao});
}

// Writes the time and operator of the states that are stamped.
void writeStamp(Database& db, const QString& state, const QString& songHuoDanHao)
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString statement;
    if (state == zhuangtai::YiQianHui)
        statement = QStringLiteral("update T_开单_主信息 set 签回时间 = ?, 签回人 = ? where 送货单号 = ?");
    else if (state == zhuangtai::YiShouKuan)
        statement = QStringLiteral("update T_开单_主信息 set 收款时间 = ?, 收款人 = ? where 送货单号 = ?");
    else if (state == zhuangtai::YiZuoFei)
        statement = QStringLiteral("update T_开单_主信息 set 作废时间 = ?, 作废人 = ? where 送货单号 = ?");
    else
        return;
    db.exec(statement, {time, mainState().strYongHuMing, songHuoDanHao});
}

} // namespace

void up_ZhuangTai(Database& db, const QString& state, const QString& songHuoDanHao)
{
    try {
        writeState(db, state, songHuoDanHao);
    } catch (const DbError& e) {
        throw StampError(QStringLiteral("up_ZhuangTai"), e.text());
    }
}

void up_cz(Database& db, const QString& state, const QString& songHuoDanHao)
{
    try {
        writeStamp(db, state, songHuoDanHao);
    } catch (const DbError& e) {
        throw StampError(QStringLiteral("up_cz"), e.text());
    }
}

void setNoteState(Database& db, const QString& state, const QString& songHuoDanHao, bool stamp)
{
    // The guard rolls back before the error leaves: no lock is held while
    // the caller shows it.
    try {
        Transaction tx(db);
        up_ZhuangTai(db, state, songHuoDanHao);
        if (stamp)
            up_cz(db, state, songHuoDanHao);
        tx.commit();
    } catch (const StampError&) {
        throw;
    } catch (const DbError& e) {
        // The transaction could not begin or commit: the stamp's step.
        throw StampError(QStringLiteral("up_cz"), e.text());
    }
}

} // namespace orl
