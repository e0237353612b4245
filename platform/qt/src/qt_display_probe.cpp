/*
 * Decides which Qt platform names to try and whether one of them could show a window here, without
 * creating an application object. DefaultQtPlatforms takes the list from the environment or falls
 * back to one per system; CanOpenQtPlatform walks such a list and stops at the first name that
 * passes. A name needs an installed plug-in and, for X11 and Wayland, a trial connection as well.
 * The client libraries are looked up at run time, so a machine lacking one gets the answer no
 * instead of a failed start.
 */
#include "platform/qt_display_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

#include <cstdlib>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <dlfcn.h>
#endif

namespace platform {
namespace {

// True when a platform plug-in answers to `name` (its metadata keys; the file is not loaded).
bool PluginInstalled(const QString& name) {
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QDir platforms(folder + QStringLiteral("/platforms"));
        for (const QString& file : platforms.entryList(QDir::Files)) {
            const QPluginLoader plugin(platforms.filePath(file));
            const QJsonArray keys = plugin.metaData()
                                        .value(QStringLiteral("MetaData"))
                                        .toObject()
                                        .value(QStringLiteral("Keys"))
                                        .toArray();
            for (const auto& key : keys) {
                if (key.toString().compare(name, Qt::CaseInsensitive) == 0) return true;
            }
        }
    }
    return false;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// A client library loaded only for this question.
class ClientLibrary {
public:
    // RTLD_NOW makes unresolved symbols fail here rather than in a later call; RTLD_LOCAL keeps
    // the library's names from serving other libraries. A failed load leaves the handle null.
    explicit ClientLibrary(const char* name) : m_handle(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ~ClientLibrary() {
        if (m_handle != nullptr) dlclose(m_handle);
    }
    // A copy would close the same handle a second time.
    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;

    template <typename Function>
    Function Symbol(const char* name) const {
        // A missing library and a missing symbol both give null, so callers need to check only the
        // function pointers.
        return m_handle == nullptr ? nullptr : reinterpret_cast<Function>(dlsym(m_handle, name));
    }

private:
    void* m_handle;
};

// Connects to the X server DISPLAY names and disconnects.
bool XcbConnects() {
    // Must stay in scope until the last call below, because the function pointers lead into this
    // library.
    const ClientLibrary xcb("libxcb.so.1");
    const auto connect = xcb.Symbol<void* (*)(const char*, int*)>("xcb_connect");
    const auto has_error = xcb.Symbol<int (*)(void*)>("xcb_connection_has_error");
    const auto disconnect = xcb.Symbol<void (*)(void*)>("xcb_disconnect");
    if (connect == nullptr || has_error == nullptr || disconnect == nullptr) return false;
    // Never null: a failed connection is an object in an error state.
    void* connection = connect(nullptr, nullptr);
    const bool connected = has_error(connection) == 0;
    // A failed connection is released as well, so this comes before the result is returned, not
    // only on success.
    disconnect(connection);
    return connected;
}

// Connects to the Wayland compositor WAYLAND_DISPLAY names and disconnects.
bool WaylandConnects() {
    const ClientLibrary wayland("libwayland-client.so.0");
    const auto connect = wayland.Symbol<void* (*)(const char*)>("wl_display_connect");
    const auto disconnect = wayland.Symbol<void (*)(void*)>("wl_display_disconnect");
    if (connect == nullptr || disconnect == nullptr) return false;
    void* display = connect(nullptr);
    // Unlike xcb_connect, this call reports failure with null, and then there is nothing to
    // disconnect.
    if (display == nullptr) return false;
    disconnect(display);
    return true;
}
#endif

bool CanOpen(const QString& name) {
    if (!PluginInstalled(name)) return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (name == QLatin1String("xcb")) return XcbConnects();
    // The prefix also covers variants such as "wayland-egl".
    if (name.startsWith(QLatin1String("wayland"))) return WaylandConnects();
#endif
    // Other names, such as "offscreen", pass on the plug-in alone.
    return true;
}

}  // namespace

const char* DefaultQtPlatforms() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    // A variable that is set but empty counts as unset. The returned pointer belongs to the
    // environment, so a later change to that variable may invalidate it.
    if (chosen != nullptr && *chosen != '\0') return chosen;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const char* session = std::getenv("XDG_SESSION_TYPE");
    // In a Wayland session X11 stays second in the list, to be tried when Wayland fails.
    if (session != nullptr && QLatin1String(session) == QLatin1String("wayland"))
        return "wayland;xcb";
    return "xcb";
#elif defined(Q_OS_WIN)
    return "windows";
#else
    return "cocoa";
#endif
}

bool CanOpenQtPlatform(const char* platforms) {
    if (platforms == nullptr) return false;
    const QStringList names = QString::fromLocal8Bit(platforms).split(QLatin1Char(';'));
    for (const QString& entry : names) {
        // Options after the first colon are dropped: "wayland:x; xcb" gives "wayland", then "xcb".
        // Empty pieces are skipped.
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!name.isEmpty() && CanOpen(name)) return true;
    }
    return false;
}

}  // namespace platform
