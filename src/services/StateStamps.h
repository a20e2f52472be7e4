#pragma once
#include "platform/db/Database.h"

#include <QString>

namespace orl {

// The five document states of T_开单_主信息.单据状态.
namespace zhuangtai {
inline const QString WeiDaYin = QStringLiteral("未打印");
inline const QString YiDaYin = QStringLiteral("已打印");
inline const QString YiQianHui = QStringLiteral("已签回");
inline const QString YiShouKuan = QStringLiteral("已收款");
inline const QString YiZuoFei = QStringLiteral("已作废");
}

// A state or stamp that could not be written: the driver's description, and
// the service that failed (up_ZhuangTai or up_cz), which the window's error
// message names with the location "SongHuoDan2" as the system gives it.
class StampError : public DbError {
public:
    StampError(const QString& procedure, const QString& text) : DbError(text), m_procedure(procedure) {}
    QString procedure() const { return m_procedure; }
    static QString source() { return QStringLiteral("SongHuoDan2"); }

private:
    QString m_procedure;
};

// Writes state into 单据状态 of the note numbered 送货单号 (a number no note
// carries changes nothing and is no error). Throws StampError.
void up_ZhuangTai(Database& db, const QString& state, const QString& songHuoDanHao);

// Stamps the current operator's name and the current time ("yyyy-MM-dd
// HH:mm:ss") into the stamp pair of state: 签回人/签回时间 for 已签回,
// 收款人/收款时间 for 已收款, 作废人/作废时间 for 已作废. Any other state touches
// nothing. Stamps are never cleared. Throws StampError.
void up_cz(Database& db, const QString& state, const QString& songHuoDanHao);

// One state action in one transaction: up_ZhuangTai, then (with stamp) up_cz
// with the same state. A failure throws StampError after the rollback: neither
// is kept, so a state is never stored without its stamp, and (inside a
// caller's transaction) the caller's transaction is rolled back with it.
// Backward actions (反签, 反收款, 弃废) pass stamp = false and keep the old
// stamps.
void setNoteState(Database& db, const QString& state, const QString& songHuoDanHao, bool stamp = true);

} // namespace orl
