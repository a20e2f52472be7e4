#pragma once

namespace orl {
class WindowRegistry;

// Registers the windows of the note subsystem: GeShiGL.
void registerNotesWindows(WindowRegistry& registry);

} // namespace orl
