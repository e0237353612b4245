// The display question asked before any QApplication: platforms that cannot be opened are told
// apart from those that can, without Qt ending the process.
#include "platform/qt_display_probe.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs a table of platform lists and display variables through CanOpenQtPlatform, then checks
// which list DefaultQtPlatforms gives for a changed environment. The variables belong to the whole
// process and outlive a row, so each row sets or clears both display variables before asking.
struct ProbeCase {
    const char* platforms;
    // nullptr removes the variable, which differs from setting it to an empty string.
    const char* display;          // DISPLAY during the question
    const char* wayland_display;  // WAYLAND_DISPLAY during the question
    bool opens;
};

TEST(QtDisplayProbe, OpensOnlyWhatIsReallyThere) {
    // One usable entry in a semicolon list is enough: an unknown name followed by offscreen opens,
    // while wayland;xcb fails when neither display answers.
    const ProbeCase cases[] = {
        {"offscreen", nullptr, nullptr, true},
        {"minimal:enable_fonts", nullptr, nullptr, true},
        {"kelvane-no-such-platform", nullptr, nullptr, false},
        {"kelvane-no-such-platform;offscreen", nullptr, nullptr, true},
        {"", nullptr, nullptr, false},
        {"xcb", "garbage", nullptr, false},
        {"xcb", ":7355", nullptr, false},
        {"xcb", nullptr, nullptr, false},
        {"wayland", nullptr, "kelvane-no-such-compositor", false},
        {"wayland;xcb", ":7355", "kelvane-no-such-compositor", false},
    };
    for (const ProbeCase& c : cases) {
        // Without the unsetenv branch, the xcb row with no display would still see ":7355" from
        // the row before.
        c.display != nullptr ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        c.wayland_display != nullptr ? setenv("WAYLAND_DISPLAY", c.wayland_display, 1)
                                     : unsetenv("WAYLAND_DISPLAY");
        EXPECT_EQ(c.opens, platform::CanOpenQtPlatform(c.platforms))
            << c.platforms << " DISPLAY=" << (c.display ? c.display : "")
            << " WAYLAND_DISPLAY=" << (c.wayland_display ? c.wayland_display : "");
    }
}

TEST(QtDisplayProbe, DefaultFollowsTheEnvironment) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_STREQ("offscreen", platform::DefaultQtPlatforms());
    // Removed so that the answers below cannot come from it.
    unsetenv("QT_QPA_PLATFORM");
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    EXPECT_STREQ("wayland;xcb", platform::DefaultQtPlatforms());
    setenv("XDG_SESSION_TYPE", "x11", 1);
    EXPECT_STREQ("xcb", platform::DefaultQtPlatforms());
}

}  // namespace
