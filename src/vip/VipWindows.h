#pragma once

namespace orl {
class WindowRegistry;

// Registers the consumption register (xiaofei), its pickers (KeHuList,
// XiangMuList) and the upload window (ShangChuan).
void registerVipWindows(WindowRegistry& registry);

} // namespace orl
