/*
 * Ties window names to factory functions in the window registry, so that a window can be created
 * from its name alone. Each factory hands on the parent and ignores the argument map. The bulk
 * change and the download window also receive another window to work on, which they look up
 * through the registry by its registered name.
 */
#include "notes/NotesWindows.h"

#include "notes/DanJuSheZhi.h"
#include "notes/DaYinSheZhi.h"
#include "notes/GeShiGL.h"
#include "notes/PiLiangCL.h"
#include "notes/PiLiangDaYin.h"
#include "notes/PiLiangHK.h"
#include "notes/Printer_set.h"
#include "notes/SongHuoDanList.h"
#include "notes/XiaZaiGeShi.h"
#include "services/WindowRegistry.h"

namespace orl {

// Two of the lambdas keep a reference to r, so the registry must still exist whenever they run.
void registerNotesWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("GeShiGL"), [](QWidget* parent, const QVariantMap&) { return new GeShiGL(parent); });
    r.add(QStringLiteral("SongHuoDanList"),
          [](QWidget* parent, const QVariantMap&) { return new SongHuoDanList(parent); });
    // The bulk change acts on the open note list.
    r.add(QStringLiteral("PiLiangCL"), [&r](QWidget* parent, const QVariantMap&) {
        // The lookup happens when the window is created, not at registration, so it finds the list
        // of that moment.
        return new PiLiangCL(r.instance<SongHuoDanList>(QStringLiteral("SongHuoDanList")), parent);
    });
    r.add(QStringLiteral("PiLiangHK"), [](QWidget* parent, const QVariantMap&) { return new PiLiangHK(parent); });
    // The download imports through the manager that opened it.
    r.add(QStringLiteral("XiaZaiGeShi"), [&r](QWidget* parent, const QVariantMap&) {
        // qobject_cast gives null for a null parent or one of another type; the registry's GeShiGL
        // instance is then used instead.
        auto* manager = qobject_cast<GeShiGL*>(parent);
        return new XiaZaiGeShi(manager ? manager : r.instance<GeShiGL>(QStringLiteral("GeShiGL")), parent);
    });
    r.add(QStringLiteral("PiLiangDaYin"),
          [](QWidget* parent, const QVariantMap&) { return new PiLiangDaYin(parent); });
    r.add(QStringLiteral("Printer_set"), [](QWidget* parent, const QVariantMap&) { return new Printer_set(parent); });
    r.add(QStringLiteral("DanJuSheZhi"),
          [](QWidget* parent, const QVariantMap&) { return new DanJuSheZhi(parent); });
    r.add(QStringLiteral("DaYinSheZhi"),
          [](QWidget* parent, const QVariantMap&) { return new DaYinSheZhi(parent); });
}

} // namespace orl
