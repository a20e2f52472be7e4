/*
 * Decides whether an operator may use a function, working from a list of denials: a (功能模块, 权限名称)
 * pair is turned into a module number, and a row in 权限表 for that operator and number refuses.
 * PanDuanQX runs these steps, and checkRightOrRefuse adds the current operator from mainState()
 * and the refusal message. Ids travel as text but are compared as numbers. A failing query is
 * logged and ends in refusal, except for operator 1, who needs no query.
 */
#include "services/Permission.h"

#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "services/Log.h"
#include "services/MainModule.h"

#include <QVariant>
#include <optional>

namespace orl {

namespace {

// An id or module number as the number the rights tables hold; nullopt when
// the text is not a number (leading and trailing blanks are allowed).
std::optional<double> asNumber(const QString& text)
{
    bool ok = false;
    // Blanks and number format do not matter: " 1 " and "1.0" both give 1. The empty text is not a
    // number.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

QString getMoKuaiBianHao(Database& db, const QString& gongNengMoKuai, const QString& quanXianMingCheng)
{
    try {
        const QVariant v = db.scalar(
            QStringLiteral("SELECT 模块编号 FROM 软件功能表 WHERE 功能模块=? AND 权限名称=?"),
            {gongNengMoKuai, quanXianMingCheng});
        return valueText(v);
    } catch (const DbError& e) {
        // No module number: PanDuanQX then says so.
        write_log(QStringLiteral("Permission"), QStringLiteral("getMoKuaiBianHao"), e.text());
        return QString();
    }
}

bool check_YunXu(Database& db, const QString& yongHuId, const QString& moKuaiBianHao)
{
    const auto id = asNumber(yongHuId);
    const auto module = asNumber(moKuaiBianHao);
    // Must come before the query: an unusable id would match no denial row, and a count of 0 means
    // allowed.
    if (!id || !module)
        return false;
    try {
        const QVariant found = db.scalar(
            QStringLiteral("SELECT count(*) FROM 权限表 WHERE YongHuID=? AND 模块编号=?"), {*id, *module});
        // Rows deny, so 0 allows and 1 or more, duplicates included, refuses.
        return found.toLongLong() == 0;
    } catch (const DbError& e) {
        // Unknown rights are no rights.
        write_log(QStringLiteral("Permission"), QStringLiteral("check_YunXu"), e.text());
        return false;
    }
}

bool PanDuanQX(Database& db, const QString& yongHuId, const QString& gongNengMoKuai,
               const QString& quanXianMingCheng)
{
    const auto id = asNumber(yongHuId);
    if (!id) {
        showError(QStringLiteral("my_mod"), QStringLiteral("PanDuanQX"), QStringLiteral("类型不匹配"));
        return false;
    }
    // Tested before the lookup, so this operator passes even when the pair has no module number or
    // the tables cannot be read.
    if (*id == 1.0)
        return true;
    const QString module = getMoKuaiBianHao(db, gongNengMoKuai, quanXianMingCheng);
    // Also reached when the lookup query failed, since getMoKuaiBianHao then returns the empty
    // text.
    if (module.isEmpty()) {
        prompt().message(QStringLiteral("没有找到此功能模块编号"), QStringLiteral("错误提示"), Prompt::Exclamation);
        return false;
    }
    return check_YunXu(db, yongHuId, module);
}

bool PanDuanQX(const QString& yongHuId, const QString& gongNengMoKuai, const QString& quanXianMingCheng)
{
    return PanDuanQX(conn(), yongHuId, gongNengMoKuai, quanXianMingCheng);
}

bool checkRightOrRefuse(const QString& gongNengMoKuai, const QString& quanXianMingCheng, QWidget* parent)
{
    return checkRightOrRefuse(conn(), gongNengMoKuai, quanXianMingCheng, parent);
}

bool checkRightOrRefuse(Database& db, const QString& gongNengMoKuai, const QString& quanXianMingCheng,
                        QWidget* parent)
{
    if (PanDuanQX(db, mainState().strYongHuID, gongNengMoKuai, quanXianMingCheng))
        return true;
    showNoPermission(parent);
    return false;
}

} // namespace orl
