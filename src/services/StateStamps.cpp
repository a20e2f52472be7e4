#include "services/StateStamps.h"

#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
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

int up_ZhuangTai(Database& db, const QString& state, const QString& songHuoDanHao)
{
    try {
        writeState(db, state, songHuoDanHao);
        return 0;
    } catch (const DbError& e) {
        showError(QStringLiteral("SongHuoDan2"), QStringLiteral("up_ZhuangTai"), e.text());
        return 1;
    }
}

int up_cz(Database& db, const QString& state, const QString& songHuoDanHao)
{
    try {
        writeStamp(db, state, songHuoDanHao);
        return 0;
    } catch (const DbError& e) {
        showError(QStringLiteral("SongHuoDan2"), QStringLiteral("up_cz"), e.text());
        return 1;
    }
}

int setNoteState(Database& db, const QString& state, const QString& songHuoDanHao, bool stamp)
{
    QString procedure = QStringLiteral("up_cz");
    try {
        Transaction tx(db);
        procedure = QStringLiteral("up_ZhuangTai");
        writeState(db, state, songHuoDanHao);
        procedure = QStringLiteral("up_cz");
        if (stamp)
            writeStamp(db, state, songHuoDanHao);
        tx.commit();
        return 0;
    } catch (const DbError& e) {
        // The rollback is done (a batch's too): no lock is held while the
        // error waits.
        showError(QStringLiteral("SongHuoDan2"), procedure, e.text());
        return 1;
    }
}

} // namespace orl
