#include "services/AppInit.h"
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    orl::initApplication(app);
    if (!orl::Main())
        return 0;
    return app.exec();
}
