#pragma once
#include <QMargins>
#include <QRect>
#include <QSize>

class QApplication;
class QWidget;

namespace orl {

// Where a window of a given size goes in a screen's available area: its
// frame (the window plus the margins the window manager draws round it)
// wholly inside. The window shrinks to fit, down to its minimum size; it
// keeps asked (its own position) unless it is to be centred, and moves
// only as far as it must to come inside.
QRect fittedGeometry(const QRect& available, const QMargins& frame, const QSize& size, const QSize& minimum,
                     const QPoint& asked, bool centre);

// Fits one top-level window onto the screen it is shown on (its parent's
// screen for a dialog): centred the first time it is shown unless the
// program gave it a place, inside the available area every time.
void fitOnScreen(QWidget* window);

// Fits every top-level window and dialog of the application as it is shown
// (OrleskNote and update install it at start-up).
void installWindowPlacement(QApplication& app);

} // namespace orl
