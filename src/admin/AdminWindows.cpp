/*
 * Ties the name of each administration window to a small factory in the registry, so a window can
 * be opened by name without its class being known to the caller. Each factory returns a new window
 * under the given parent.
 */
#include "admin/AdminWindows.h"

#include "admin/BeiFen.h"
#include "admin/CaoZuoYuan.h"
#include "admin/GongSiXX.h"
#include "admin/HuiFuDB.h"
#include "admin/MiMa.h"
#include "admin/YaSuoDB.h"
#include "platform/db/Database.h"
#include "services/WindowRegistry.h"

namespace orl {

void registerAdminWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("GongSiXX"), [](QWidget* parent, const QVariantMap&) { return new GongSiXX(parent); });
    r.add(QStringLiteral("BeiFen"), [](QWidget* parent, const QVariantMap&) { return new BeiFen(parent); });
    r.add(QStringLiteral("HuiFuDB"), [](QWidget* parent, const QVariantMap&) { return new HuiFuDB(parent); });
    r.add(QStringLiteral("YaSuoDB"), [](QWidget* parent, const QVariantMap&) { return new YaSuoDB(parent); });
    r.add(QStringLiteral("CaoZuoYuan"), [](QWidget* parent, const QVariantMap&) { return new CaoZuoYuan(parent); });
    // Reads its texts from the arguments; a key missing from the map gives an empty string.
    r.add(QStringLiteral("MiMa"), [](QWidget* parent, const QVariantMap& args) {
        return new MiMa(conn(), args.value(QStringLiteral("Label4")).toString(),
                        args.value(QStringLiteral("text3")).toString(), parent);
    });
}

} // namespace orl
