#include "shell/JinDuTiao.h"

// The windows these steps build are added by their own subsystems; until a
// window exists its step does nothing.
namespace orl {

void preload_SongHuoDanList() {}
void preload_ChanPin() {}
void unload_preloaded() {}
void showDengLu() {}

} // namespace orl
