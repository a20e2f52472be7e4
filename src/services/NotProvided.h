#pragma once
#include <QString>

class QAction;
class QWidget;

namespace orl {

// "此功能未提供": the tooltip of a control whose function the program does
// not offer.
QString notProvidedTip();

// Greys a control (or menu item) the program offers no function for and
// says so in its tooltip, so that it is never pressed in silence.
void markNotProvided(QWidget* control);
void markNotProvided(QAction* item);

} // namespace orl
