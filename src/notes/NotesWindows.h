#pragma once

namespace orl {
class WindowRegistry;

// Registers the windows of the note subsystem: GeShiGL, SongHuoDanList,
// PiLiangCL, PiLiangHK and DaYinSheZhi (the entry window's 打印参数设置).
void registerNotesWindows(WindowRegistry& registry);

} // namespace orl
