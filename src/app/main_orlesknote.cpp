/*
 * Starts the main program; the event loop runs only if Main returns true, and the database lock is
 * released either way.
 */
#include "services/AppInit.h"
#include "services/MainModule.h"
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    orl::Application app(argc, argv);
    orl::initApplication(app);
    orl::endAtLoginPaintWhenAsked();
    int code = 0;
    if (orl::Main())
        code = app.exec();
    orl::releaseDatabaseLock();
    return code;
}
