#include "shell/MainForm.h"

namespace orl {

// Placeholder until the main window is built.
void showMainForm() {}

} // namespace orl
