#include "services/AppInit.h"

int main(int argc, char** argv)
{
    orl::Application app(argc, argv);
    orl::initApplication(app);
    return 0;
}
