#include "shell/JinDuTiao.h"

#include "shell/DengLu.h"
#include "services/WindowRegistry.h"

#include <QDialog>

// The windows these steps build are added by their own subsystems; until a
// window exists its step does nothing.
namespace orl {

namespace {

// A window is built once, minimised, shown and hidden again, so its load
// runs early. It is shown with WA_DontShowOnScreen: it goes through show and
// hide without ever reaching the screen.
void preload(const QString& name)
{
    QDialog* w = windows().get(name);
    if (!w)
        return;
    w->setAttribute(Qt::WA_DontShowOnScreen, true);
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
    w->show();
    w->hide();
    w->setAttribute(Qt::WA_DontShowOnScreen, false);
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

const char* const kPreloaded[] = {"SongHuoDanList", "ChanPin"};

} // namespace

void preload_SongHuoDanList()
{
    preload(QStringLiteral("SongHuoDanList"));
}
void preload_ChanPin()
{
    preload(QStringLiteral("ChanPin"));
}
void unload_preloaded()
{
    // Only a pre-loaded window that nobody has put on screen since; the next
    // opening builds it anew (the note list then starts from its default list).
    for (const char* n : kPreloaded) {
        const QString name = QString::fromLatin1(n);
        if (QDialog* w = windows().instance(name); w && !w->isVisible())
            windows().unload(name);
    }
}
void showDengLu()
{
    (new DengLu)->show();
}

} // namespace orl
