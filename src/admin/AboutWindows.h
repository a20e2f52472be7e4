#pragma once

namespace orl {
class WindowRegistry;

// Registers the about box ("about").
void registerAboutWindows(WindowRegistry& registry);

} // namespace orl
