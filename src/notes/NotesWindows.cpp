#include "notes/NotesWindows.h"

#include "notes/GeShiGL.h"
#include "services/WindowRegistry.h"

namespace orl {

void registerNotesWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("GeShiGL"), [](QWidget* parent, const QVariantMap&) { return new GeShiGL(parent); });
}

} // namespace orl
