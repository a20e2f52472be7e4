#pragma once

namespace orl {
class WindowRegistry;

// Registers the windows of the note subsystem: GeShiGL, SongHuoDanList,
// PiLiangCL, PiLiangHK.
void registerNotesWindows(WindowRegistry& registry);

} // namespace orl
