/*
 * Runs the updater window once startUpdater has succeeded, then closes the connection and releases
 * the lock.
 */
#include "platform/db/Database.h"
#include "services/AppInit.h"
#include "services/MainModule.h"
#include "updater/Update1.h"

int main(int argc, char** argv)
{
    orl::Application app(argc, argv);
    orl::initApplication(app);
    if (!orl::startUpdater())
        return 1;
    // The block destroys the window before the connection it was given is closed.
    int code = 0;
    {
        orl::Update1 window(orl::conn());
        window.show();
        code = app.exec();
    }
    orl::conn().close();
    orl::releaseDatabaseLock();
    return code;
}
