#pragma once

namespace orl {
class WindowRegistry;

// Registers every window that exists in the program: each subsystem's own,
// then the shell's. Called once at start-up.
void registerKnownWindows(WindowRegistry& registry);

} // namespace orl
