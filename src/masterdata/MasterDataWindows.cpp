#include "masterdata/MasterDataWindows.h"

#include "masterdata/ChanPin.h"
#include "masterdata/KeHu.h"
#include "masterdata/YeWuYuan.h"
#include "masterdata/ZiLiao.h"
#include "services/WindowRegistry.h"

namespace orl {

void registerMasterDataWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("ChanPin"), [](QWidget* parent, const QVariantMap&) { return new ChanPin(parent); });
    r.add(QStringLiteral("YeWuYuan"), [](QWidget* parent, const QVariantMap&) { return new YeWuYuan(parent); });
    r.add(QStringLiteral("ZiLiao"), [](QWidget* parent, const QVariantMap& args) {
        return new ZiLiao(args.value(QStringLiteral("LeiBie")).toString(), parent);
    });
    r.add(QStringLiteral("KeHu"), [](QWidget* parent, const QVariantMap&) { return new KeHu(parent); });
}

} // namespace orl
