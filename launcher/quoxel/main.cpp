// 3DQuoxel: starts the cube application (main class Quoxel) in this process's Java virtual
// machine. The exit code is 1 whatever happened.
#include "launcher/launcher_message_boxes.h"
#include "launcher/start_java_application.h"

int main() {
    launcher::InstallLauncherMessageBoxes();
    launcher::StartJavaApplication(launcher::QuoxelProfile());
    return 1;
}
