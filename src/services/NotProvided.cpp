#include "services/NotProvided.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace orl {

QString notProvidedTip()
{
    return QStringLiteral("此功能未提供");
}

void markNotProvided(QWidget* control)
{
    control->setEnabled(false);
    control->setToolTip(notProvidedTip());
}

void markNotProvided(QAction* item)
{
    item->setEnabled(false);
    item->setToolTip(notProvidedTip());
    // A menu shows its items' tooltips only when asked to.
    for (QObject* o : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            menu->setToolTipsVisible(true);
}

} // namespace orl
