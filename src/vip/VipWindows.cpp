/*
 * Fills the window registry with one factory per window name, each building a new window under the
 * given parent; the pickers find the register under "xiaofei", so that name must stay the same.
 */
#include "vip/VipWindows.h"

#include "services/WindowRegistry.h"
#include "vip/ShangChuan.h"
#include "vip/VipPickers.h"
#include "vip/xiaofei.h"

namespace orl {

void registerVipWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("xiaofei"), [](QWidget* parent, const QVariantMap&) { return new xiaofei(parent); });
    r.add(QStringLiteral("KeHuList"), [](QWidget* parent, const QVariantMap&) { return new KeHuList(parent); });
    r.add(QStringLiteral("XiangMuList"), [](QWidget* parent, const QVariantMap&) { return new XiangMuList(parent); });
    r.add(QStringLiteral("ShangChuan"), [](QWidget* parent, const QVariantMap&) { return new ShangChuan(parent); });
}

} // namespace orl
