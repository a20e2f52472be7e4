/*
 * Maps a window name to a factory that creates the about box, ignoring arguments.
 */
#include "admin/AboutWindows.h"

#include "admin/About.h"
#include "services/WindowRegistry.h"

namespace orl {

void registerAboutWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("about"), [](QWidget* parent, const QVariantMap&) { return new About(parent); });
}

} // namespace orl
