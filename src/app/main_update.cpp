#include "services/AppInit.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    orl::initApplication(app);
    return 0;
}
