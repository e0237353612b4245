#include "brozel/window_lookup.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace brozel {
namespace {

// xcb hands out replies allocated with malloc.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

struct DisconnectXcb {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using ConnectionPtr = std::unique_ptr<xcb_connection_t, DisconnectXcb>;

xcb_atom_t InternExistingAtom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data());
    ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

const xcb_screen_t* ScreenNumber(xcb_connection_t* connection, int number) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screens.rem > 0; xcb_screen_next(&screens), --number)
        if (number == 0) return screens.data;
    return nullptr;
}

// The top-level windows: the window manager's clients (reparented into frames) first, then the
// root's children, which are the clients themselves when no window manager runs.
std::vector<xcb_window_t> CandidateWindows(xcb_connection_t* connection, xcb_window_t root) {
    std::vector<xcb_window_t> windows;
    if (const xcb_atom_t clientList = InternExistingAtom(connection, "_NET_CLIENT_LIST")) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1u << 16);
        ReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection, cookie, nullptr));
        if (reply && reply->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
            const int count = xcb_get_property_value_length(reply.get()) / 4;
            windows.insert(windows.end(), ids, ids + count);
        }
    }
    ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        windows.insert(windows.end(), children,
                       children + xcb_query_tree_children_length(tree.get()));
    }
    return windows;
}

// Asks for one more byte than the title has, so a longer value shows as a longer reply.
xcb_get_property_cookie_t RequestName(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t property, std::size_t titleSize) {
    const auto words = static_cast<std::uint32_t>(titleSize / 4 + 1);
    return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, words);
}

// A window that has gone since it was listed answers with an error, which is no match.
bool NameEquals(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                std::string_view title) {
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8 || reply->bytes_after != 0)
        return false;
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    return length == title.size() &&
           std::memcmp(xcb_get_property_value(reply.get()), title.data(), length) == 0;
}

}  // namespace

std::uint32_t FindTopLevelWindow(std::string_view title) {
    int screenNumber = 0;
    ConnectionPtr connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get()) != 0) return 0;
    const xcb_screen_t* screen = ScreenNumber(connection.get(), screenNumber);
    if (screen == nullptr) return 0;

    const xcb_atom_t netWmName = InternExistingAtom(connection.get(), "_NET_WM_NAME");
    const std::vector<xcb_window_t> windows = CandidateWindows(connection.get(), screen->root);

    // All requests go out before the first reply is awaited: one round trip instead of many.
    struct NameRequests {
        xcb_get_property_cookie_t netWmName;
        xcb_get_property_cookie_t wmName;
    };
    std::vector<NameRequests> requests;
    requests.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        NameRequests request{};
        if (netWmName != XCB_ATOM_NONE)
            request.netWmName = RequestName(connection.get(), window, netWmName, title.size());
        request.wmName = RequestName(connection.get(), window, XCB_ATOM_WM_NAME, title.size());
        requests.push_back(request);
    }

    std::uint32_t found = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const bool netWmNameMatches = netWmName != XCB_ATOM_NONE &&
                                      NameEquals(connection.get(), requests[i].netWmName, title);
        // Every reply is collected, even after a match, so none is left queued.
        const bool wmNameMatches = NameEquals(connection.get(), requests[i].wmName, title);
        if (found == 0 && (netWmNameMatches || wmNameMatches)) found = windows[i];
    }
    return found;
}

}  // namespace brozel
