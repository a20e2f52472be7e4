/*
 * Makes the entry window available under its name; the registry gets a factory that ignores the
 * variant map.
 */
#include "entry/EntryWindows.h"

#include "entry/SongHuoDan2.h"
#include "services/WindowRegistry.h"

namespace orl {

void registerEntryWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("SongHuoDan2"), [](QWidget* parent, const QVariantMap&) { return new SongHuoDan2(parent); });
}

} // namespace orl
