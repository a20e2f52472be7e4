#pragma once
#include <QString>

namespace orl {

// Starts a program of this installation (a path beside the program) on its
// own, in its folder, without waiting for it. False with the reason when it
// could not be started (missing, not executable).
[[nodiscard]] bool startProgram(const QString& path, QString* error = nullptr);

} // namespace orl
