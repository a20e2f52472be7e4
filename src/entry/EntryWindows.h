#pragma once

namespace orl {
class WindowRegistry;

// Registers the entry window SongHuoDan2.
void registerEntryWindows(WindowRegistry& registry);

} // namespace orl
