#pragma once
#include <QString>

namespace orl {
class Database;

// The five document states of T_开单_主信息.单据状态.
namespace zhuangtai {
inline const QString WeiDaYin = QStringLiteral("未打印");
inline const QString YiDaYin = QStringLiteral("已打印");
inline const QString YiQianHui = QStringLiteral("已签回");
inline const QString YiShouKuan = QStringLiteral("已收款");
inline const QString YiZuoFei = QStringLiteral("已作废");
}

// Writes state into 单据状态 of the note numbered 送货单号. 0 when the statement
// ran (also when no note carries the number), 1 after showing the error.
int up_ZhuangTai(Database& db, const QString& state, const QString& songHuoDanHao);

// Stamps the current operator's name and the current time ("yyyy-MM-dd
// HH:mm:ss") into the stamp pair of state: 签回人/签回时间 for 已签回,
// 收款人/收款时间 for 已收款, 作废人/作废时间 for 已作废. Any other state touches
// nothing. 0 when done, 1 after showing the error. Stamps are never cleared.
int up_cz(Database& db, const QString& state, const QString& songHuoDanHao);

// One state action in one transaction: up_ZhuangTai, then (with stamp) up_cz
// with the same state. 0 when both were written, 1 when either failed; then
// neither is kept, so a state is never stored without its stamp. Backward
// actions (反签, 反收款, 弃废) pass stamp = false and keep the old stamps.
int setNoteState(Database& db, const QString& state, const QString& songHuoDanHao, bool stamp = true);

} // namespace orl
