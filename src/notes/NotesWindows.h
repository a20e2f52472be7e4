#pragma once

namespace orl {
class WindowRegistry;

// Registers the windows of the note subsystem: GeShiGL, SongHuoDanList,
// PiLiangCL, PiLiangHK, PiLiangDaYin with its Printer_set, and the entry
// window's settings DanJuSheZhi (界面参数设置) and DaYinSheZhi (打印参数设置).
void registerNotesWindows(WindowRegistry& registry);

} // namespace orl
