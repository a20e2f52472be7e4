/*
 * Recolours a box's palette base as focus comes and goes, through an event filter object parented
 * to the box.
 */
#include "services/FocusColour.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace orl {

namespace {
class FocusColour : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            auto* w = static_cast<QWidget*>(watched);
            QPalette p = w->palette();
            p.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? QColor(0, 255, 0) : QColor(Qt::white));
            w->setPalette(p);
        }
        // False passes the event on, so the box still does its own focus handling.
        return false;
    }
};
} // namespace

void greenWhileFocused(QWidget* box)
{
    // As a child of the box, the filter is deleted with it.
    box->installEventFilter(new FocusColour(box));
}

} // namespace orl
