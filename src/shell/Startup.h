#pragma once

namespace orl {

// The program's entry: template folder, connection, loading window. Returns
// false when the program must end at once (no window was shown).
bool Main();

} // namespace orl
