// Finds a top-level window by its title, as getHWND does.
#pragma once

#include <cstdint>
#include <string_view>

namespace brozel {

// The X11 id of a top-level window whose title (_NET_WM_NAME or WM_NAME) is exactly `title`:
// first among the window manager's client list, then among the root window's children. 0 when
// none matches or no X display can be reached (offscreen, Wayland without X).
std::uint32_t FindTopLevelWindow(std::string_view title);

}  // namespace brozel
