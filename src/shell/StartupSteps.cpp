#include "shell/JinDuTiao.h"

#include "shell/DengLu.h"
#include "services/WindowRegistry.h"

#include <QDialog>

// The windows these steps build are added by their own subsystems; until a
// window exists its step does nothing.
namespace orl {

void preload_SongHuoDanList() {}
// The product window is built once, minimised, shown and hidden again, so
// its load runs early. It is shown with WA_DontShowOnScreen: it goes through
// show and hide without ever reaching the screen.
void preload_ChanPin()
{
    QDialog* w = windows().get(QStringLiteral("ChanPin"));
    if (!w)
        return;
    w->setAttribute(Qt::WA_DontShowOnScreen, true);
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
    w->show();
    w->hide();
    w->setAttribute(Qt::WA_DontShowOnScreen, false);
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}
void unload_preloaded()
{
    // Only a pre-loaded window that nobody has put on screen since.
    if (QDialog* w = windows().instance(QStringLiteral("ChanPin")); w && !w->isVisible())
        windows().unload(QStringLiteral("ChanPin"));
}
void showDengLu()
{
    auto* w = new DengLu;
    w->show();
}

} // namespace orl
