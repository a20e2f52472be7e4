#pragma once

namespace orl {

// The program's entry: template folder, the lock on db.mdb (a second copy on
// the same file ends here), connection, a warning for a database newer than
// the program, loading window. Returns false when the program must end at
// once (no window was shown); the lock is then given up again, otherwise it
// is held until main ends.
bool Main();

// With ORLESKNOTE_EXIT_AT_LOGIN_PAINT set, the program prints "login painted"
// on stdout and ends once the login window has painted for the first time
// (start-up measurements). Nothing otherwise.
void endAtLoginPaintWhenAsked();

} // namespace orl
