#pragma once
class QApplication;

namespace orl {
// Names, Chinese translations of the standard dialog buttons, font.
void initApplication(QApplication& app);
}
