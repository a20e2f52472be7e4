#include "notes/NotesWindows.h"

#include "notes/DaYinSheZhi.h"
#include "notes/GeShiGL.h"
#include "services/WindowRegistry.h"

namespace orl {

void registerNotesWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("GeShiGL"), [](QWidget* parent, const QVariantMap&) { return new GeShiGL(parent); });
    r.add(QStringLiteral("DaYinSheZhi"),
          [](QWidget* parent, const QVariantMap&) { return new DaYinSheZhi(parent); });
}

} // namespace orl
