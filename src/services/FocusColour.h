#pragma once

class QWidget;

namespace orl {

// Entry boxes of the system turn green, RGB(0, 255, 0), while they have the
// focus and white when they lose it.
void greenWhileFocused(QWidget* box);

} // namespace orl
