#include "shell/JinDuTiao.h"

#include "shell/DengLu.h"
#include "services/WindowRegistry.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QTimer>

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

// The login window does not need the pre-loaded windows, so they are built
// (and unloaded again) just after its first paint: it appears without waiting
// for them. Not when the login window is already gone or hidden.
class PreloadAfterFirstPaint : public QObject {
public:
    explicit PreloadAfterFirstPaint(QWidget* login)
        : QObject(login)
    {
        login->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            o->removeEventFilter(this);
            auto* login = static_cast<QWidget*>(o);
            QTimer::singleShot(0, login, [login] {
                if (login->isVisible())
                    preloadAndUnload();
            });
            deleteLater();
        }
        return false;
    }

private:
    // A failing pre-load is skipped: it only prepares windows for later.
    static void preloadAndUnload()
    {
        for (void (*step)() : {preload_SongHuoDanList, preload_ChanPin, unload_preloaded}) {
            try {
                step();
            } catch (...) {
            }
        }
    }
};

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
QWidget* buildDengLu()
{
    auto* w = new DengLu;
    w->ensurePolished();
    w->layout()->activate();
    return w;
}

void showDengLu(QWidget* built)
{
    QWidget* w = built ? built : buildDengLu();
    new PreloadAfterFirstPaint(w);
    w->show();
}

} // namespace orl
