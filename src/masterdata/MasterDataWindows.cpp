/*
 * Fills the window registry with one factory per master-data window, keyed by name. Each factory
 * gets the parent and a map of named arguments, and builds a new window with that parent. Most
 * ignore the map; ZiLiao and DanJiaSheZhi read their starting data from it.
 */
#include "masterdata/MasterDataWindows.h"

#include "masterdata/ChanPin.h"
#include "masterdata/DanJiaByKeHuAdd.h"
#include "masterdata/DanJiaSheZhi.h"
#include "masterdata/DaoRuExcel.h"
#include "masterdata/KeHu.h"
#include "masterdata/YeWuYuan.h"
#include "masterdata/ZiLiao.h"
#include "services/WindowRegistry.h"

namespace orl {

void registerMasterDataWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("ChanPin"), [](QWidget* parent, const QVariantMap&) { return new ChanPin(parent); });
    r.add(QStringLiteral("YeWuYuan"), [](QWidget* parent, const QVariantMap&) { return new YeWuYuan(parent); });
    // Without LeiBie in the map the window gets an empty string, since a missing key gives an
    // invalid QVariant.
    r.add(QStringLiteral("ZiLiao"), [](QWidget* parent, const QVariantMap& args) {
        return new ZiLiao(args.value(QStringLiteral("LeiBie")).toString(), parent);
    });
    r.add(QStringLiteral("KeHu"), [](QWidget* parent, const QVariantMap&) { return new KeHu(parent); });
    r.add(QStringLiteral("DaoRuExcel"), [](QWidget* parent, const QVariantMap&) { return new DaoRuExcel(parent); });
    r.add(QStringLiteral("DaoRuKeHuExcel"),
          [](QWidget* parent, const QVariantMap&) { return new DaoRuKeHuExcel(parent); });
    // The price window of the product list's current product: ChanPin (the
    // list it steps through) and the product's 产品编号, 产品名称, 规格, 单价,
    // 成本价 as stored.
    r.add(QStringLiteral("DanJiaSheZhi"), [](QWidget* parent, const QVariantMap& a) {
        // The fields are matched by their Chinese keys, which the opener must spell exactly like
        // this. A missing key leaves an empty string instead of failing.
        ProductRecord p;
        p.chanPinBianHao = a.value(QStringLiteral("产品编号")).toString();
        p.chanPinMingCheng = a.value(QStringLiteral("产品名称")).toString();
        p.guiGe = a.value(QStringLiteral("规格")).toString();
        p.danJia = a.value(QStringLiteral("单价")).toString();
        p.chengBenJia = a.value(QStringLiteral("成本价")).toString();
        // The list travels as a QObject pointer. The cast gives null when the argument is absent
        // or is some other object, so DanJiaSheZhi can receive a null list.
        auto* list = qobject_cast<ChanPin*>(a.value(QStringLiteral("ChanPin")).value<QObject*>());
        return new DanJiaSheZhi(conn(), list, p, parent);
    });
    r.add(QStringLiteral("DanJiaByKeHuAdd"),
          [](QWidget* parent, const QVariantMap&) { return new DanJiaByKeHuAdd(parent); });
}

} // namespace orl
