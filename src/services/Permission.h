#pragma once
#include <QString>

class QWidget;

namespace orl {
class Database;

// Module number (软件功能表.模块编号) of a (功能模块, 权限名称) pair as text;
// the empty text when the pair has no row or the query fails. The first row
// returned decides.
QString getMoKuaiBianHao(Database& db, const QString& gongNengMoKuai, const QString& quanXianMingCheng);

// True when 权限表 holds no denial row for this operator and module number.
// A failing query, or an id or number that is not a number, denies.
bool check_YunXu(Database& db, const QString& yongHuId, const QString& moKuaiBianHao);

// The permission check, True = allowed. The administrator (id numerically 1)
// passes silently. A pair missing from 软件功能表 shows "没有找到此功能模块编号"
// and refuses. An id that is not a number is reported as an error and refused.
// Callers show their own refusal (showNoPermission) on False.
bool PanDuanQX(Database& db, const QString& yongHuId, const QString& gongNengMoKuai,
               const QString& quanXianMingCheng);
bool PanDuanQX(const QString& yongHuId, const QString& gongNengMoKuai, const QString& quanXianMingCheng);

// The usual caller pattern: PanDuanQX for the current operator on the
// program's connection; on refusal shows the refusal message and returns false.
bool checkRightOrRefuse(const QString& gongNengMoKuai, const QString& quanXianMingCheng,
                        QWidget* parent = nullptr);
bool checkRightOrRefuse(Database& db, const QString& gongNengMoKuai, const QString& quanXianMingCheng,
                        QWidget* parent = nullptr);

} // namespace orl
