// getHWND's window lookup against a real X server: the private one of xvfb-run, announced by
// BROZEL_REQUIRE_DISPLAY=1 (without it only the test without a display runs).
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "brozel/window_lookup.h"

namespace brozel {
namespace {

struct DisconnectXcb {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// A second client that owns test windows, as another program would.
class WindowLookupTest : public testing::Test {
protected:
    void SetUp() override {
        // These tests change the root window's properties: never on a user's desktop.
        if (std::getenv("BROZEL_REQUIRE_DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the private X server of xvfb-run";
        connection_.reset(xcb_connect(nullptr, nullptr));
        ASSERT_EQ(xcb_connection_has_error(connection_.get()), 0) << "no X display";
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    }

    // Window ids are reused by the next connection: leave no stale client list behind.
    void TearDown() override {
        if (!connection_ || xcb_connection_has_error(connection_.get()) != 0) return;
        xcb_delete_property(connection_.get(), root_, Atom("_NET_CLIENT_LIST"));
        Sync();
    }

    xcb_window_t CreateWindow(xcb_window_t parent) {
        const xcb_window_t window = xcb_generate_id(connection_.get());
        xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, window, parent, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }

    xcb_atom_t Atom(std::string_view name) {
        const auto cookie = xcb_intern_atom(connection_.get(), 0,
                                            static_cast<std::uint16_t>(name.size()), name.data());
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection_.get(), cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    void SetText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::string_view text) {
        xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window, property, type, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
    }

    // A round trip: every request before it has reached the server.
    void Sync() {
        std::free(xcb_get_input_focus_reply(connection_.get(),
                                            xcb_get_input_focus(connection_.get()), nullptr));
    }

    // Unique per run, so windows of other tests on the same server never match.
    static std::string UniqueTitle(std::string_view base) {
        return std::string(base) + " " +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    }

    std::unique_ptr<xcb_connection_t, DisconnectXcb> connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

TEST_F(WindowLookupTest, FindsATopLevelWindowByItsWmName) {
    const std::string title = UniqueTitle("Quoxel frame");
    const xcb_window_t window = CreateWindow(root_);
    SetText(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    Sync();

    EXPECT_EQ(FindTopLevelWindow(title), window);
    EXPECT_EQ(FindTopLevelWindow(title + "x"), 0u);                        // longer than any title
    EXPECT_EQ(FindTopLevelWindow(title.substr(0, title.size() - 1)), 0u);  // a prefix only
    EXPECT_EQ(FindTopLevelWindow("no window has this title"), 0u);
}

TEST_F(WindowLookupTest, FindsAClientOfTheWindowManagerByItsNetWmName) {
    // A window manager reparents its clients into frames and lists them in _NET_CLIENT_LIST.
    const std::string title = UniqueTitle(
        "Zendrel \xc3\xa9"
        "cran");
    const xcb_window_t frame = CreateWindow(root_);
    const xcb_window_t client = CreateWindow(frame);
    SetText(client, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), title);
    xcb_change_property(connection_.get(), XCB_PROP_MODE_APPEND, root_, Atom("_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, 1, &client);
    Sync();

    EXPECT_EQ(FindTopLevelWindow(title), client);
}

TEST_F(WindowLookupTest, IgnoresWindowsThatAreNotTopLevel) {
    const std::string title = UniqueTitle("inner");
    const xcb_window_t outer = CreateWindow(root_);
    const xcb_window_t inner = CreateWindow(outer);
    SetText(inner, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    Sync();

    EXPECT_EQ(FindTopLevelWindow(title), 0u);
}

TEST_F(WindowLookupTest, ListedWindowsThatNoLongerExistAreSkipped) {
    const std::string title = UniqueTitle("survivor");
    const xcb_window_t gone = CreateWindow(root_);
    const xcb_window_t kept = CreateWindow(root_);
    SetText(kept, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    const xcb_window_t listed[] = {gone, kept};
    xcb_change_property(connection_.get(), XCB_PROP_MODE_APPEND, root_, Atom("_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, 2, listed);
    xcb_destroy_window(connection_.get(), gone);
    Sync();

    EXPECT_EQ(FindTopLevelWindow(title), kept);
}

TEST(WindowLookupWithoutDisplayTest, FindsNothing) {
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved != nullptr ? saved : "";
    setenv("DISPLAY", ":4321.0", 1);
    EXPECT_EQ(FindTopLevelWindow("anything"), 0u);
    unsetenv("DISPLAY");
    EXPECT_EQ(FindTopLevelWindow(""), 0u);
    if (saved != nullptr) setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
}  // namespace brozel
