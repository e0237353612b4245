// display_check: exits with 0 when a window could be shown here (the Qt platform in effect
// opens, for X11 and Wayland a connection succeeds), else prints why not and exits with 1. For
// scripts that must choose between a window and an unattended run, as the programs do.
#include "platform/qt_display_probe.h"

#include <cstdio>

int main() {
    const char* platforms = platform::DefaultQtPlatforms();
    if (platform::CanOpenQtPlatform(platforms)) return 0;
    std::fprintf(stderr, "No display can be opened (Qt platform \"%s\")\n", platforms);
    return 1;
}
