// 3DZendrel: starts the scene application in this process's Java virtual machine.
#include "zendrel/zendrel_app.h"

int main() {
    zendrel::CZendrelApp application;
    return application.Run();
}
