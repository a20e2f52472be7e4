#pragma once

namespace orl {
class WindowRegistry;

// Registers the administration windows: GongSiXX, BeiFen, HuiFuDB, YaSuoDB,
// CaoZuoYuan and MiMa (arguments Label4 = operator name, text3 = id).
void registerAdminWindows(WindowRegistry& registry);

} // namespace orl
