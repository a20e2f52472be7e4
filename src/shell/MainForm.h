#pragma once

namespace orl {

// Shows the main navigation window after a successful login.
void showMainForm();

} // namespace orl
