#pragma once

namespace orl {
class WindowRegistry;

// Registers the master-data windows: ChanPin, KeHu, YeWuYuan, ZiLiao (argument LeiBie).
void registerMasterDataWindows(WindowRegistry& registry);

} // namespace orl
