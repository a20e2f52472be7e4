#include "services/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace orl {

namespace {

// Set on a window once it has been placed: a window shown again keeps the
// place the user gave it, only brought back inside the screen.
const char* const kPlaced = "orlPlaced";

bool placeable(const QWidget* w)
{
    if (!w->isWindow() || w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SubWindow:
        return false;
    default:
        return true;
    }
}

// The frame round a window: what the window system reports once it has
// drawn one, else a title bar's height above and a thin border round it.
QMargins frameOf(const QWidget* w)
{
    if (const QWindow* h = w->windowHandle(); h && !h->frameMargins().isNull())
        return h->frameMargins();
    if (w->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const int border = 4;
    return {border, w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w) + border, border, border};
}

class Placement : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType())
            fitOnScreen(static_cast<QWidget*>(o));
        return false;
    }
};

} // namespace

QRect fittedGeometry(const QRect& available, const QMargins& frame, const QSize& size, const QSize& minimum,
                     const QPoint& asked, bool centre)
{
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    const QSize fitted = size.boundedTo(room).expandedTo(minimum);
    const QSize outer(fitted.width() + frame.left() + frame.right(), fitted.height() + frame.top() + frame.bottom());
    QPoint at = centre ? QPoint(available.x() + (available.width() - outer.width()) / 2,
                                available.y() + (available.height() - outer.height()) / 2)
                       : asked;
    // Too large even so: the top-left corner (title bar, close box) stays
    // on the screen.
    at.setX(qMax(available.left(), qMin(at.x(), available.x() + available.width() - outer.width())));
    at.setY(qMax(available.top(), qMin(at.y(), available.y() + available.height() - outer.height())));
    return {at, outer};
}

void fitOnScreen(QWidget* w)
{
    if (!w || !placeable(w))
        return;
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : w->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A place the program gave counts; Qt's own placement of a dialog over
    // its parent does not.
    const bool centre = !w->property(kPlaced).toBool() && !w->testAttribute(Qt::WA_Moved);
    const QMargins frame = frameOf(w);
    const QRect outer = fittedGeometry(screen->availableGeometry(), frame, w->size(), w->minimumSize(), w->pos(), centre);
    const QSize inner = outer.size().shrunkBy(frame);
    if (inner != w->size())
        w->resize(inner);
    if (outer.topLeft() != w->pos())
        w->move(outer.topLeft());
    w->setProperty(kPlaced, true);
}

void installWindowPlacement(QApplication& app)
{
    app.installEventFilter(new Placement(&app));
}

} // namespace orl
