#include "platform/qt_settings_store.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <cstdio>
#include <string>
#include <utility>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

class QtSettingsStore final : public SettingsStore {
public:
    using SettingsStore::ReadInt;
    using SettingsStore::ReadString;

    QtSettingsStore(const SettingsLocation& location)
        : m_settings(QSettings::NativeFormat, QSettings::UserScope, Q(location.organisation),
                     Q(location.application)) {
        m_settings.beginGroup(Q(location.group));
    }
    QtSettingsStore(const QString& iniFile, const std::string& group)
        : m_settings(iniFile, QSettings::IniFormat) {
        m_settings.beginGroup(Q(group));
    }

    std::optional<int> ReadInt(const std::string& name) override {
        const QVariant value = m_settings.value(Q(name));
        if (!value.isValid()) return std::nullopt;
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok) return std::nullopt;
        return number;
    }
    std::optional<std::string> ReadString(const std::string& name) override {
        const QVariant value = m_settings.value(Q(name));
        if (!value.isValid()) return std::nullopt;
        return value.toString().toStdString();
    }
    void WriteInt(const std::string& name, int value) override {
        m_settings.setValue(Q(name), value);
    }
    void WriteString(const std::string& name, const std::string& value) override {
        m_settings.setValue(Q(name), Q(value));
    }
    bool Flush() override {
        m_settings.sync();
        return m_settings.status() == QSettings::NoError;
    }

private:
    QSettings m_settings;
};

// The user's settings file of `location` in QSettings' file formats. Computed, not asked of a
// QSettings object: constructing one reads the file, before it could be checked.
QString UserSettingsFile(const SettingsLocation& location) {
#if defined(_WIN32)
    const QSettings ini(QSettings::IniFormat, QSettings::UserScope, Q(location.organisation),
                        Q(location.application));
    return ini.fileName();
#else
    // Where QSettings puts it on Unix: <configuration folder>/<organisation>/<application>.conf.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(Q(location.organisation) + QLatin1Char('/') + Q(location.application) +
                  QStringLiteral(".conf"));
#endif
}

// The folder that holds the user's settings files of `location` (on Windows, where the native
// store is the registry, the folder of the INI form).
QString SettingsFolder(const SettingsLocation& location) {
    return QFileInfo(UserSettingsFile(location)).absolutePath();
}

// A settings file holds a few short values; QSettings reads a whole file into memory at once, so
// anything larger than this is refused before it is handed over.
constexpr long long kMaxSettingsFileBytes = 1LL << 20;

// Why the settings file at `path` must not be handed to QSettings; empty when it may be (also
// when it is absent or cannot be opened: QSettings then starts empty). Opened without blocking,
// so a FIFO in the file's place is refused at once instead of hanging the start-up.
std::string SettingsFileTrouble(const std::string& path) {
#if defined(_WIN32)
    static_cast<void>(path);
    return {};
#else
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    std::string trouble;
    if (fstat(fd, &info) != 0)
        trouble = "its status cannot be read";
    else if (!S_ISREG(info.st_mode))
        trouble = "not a regular file";
    else if (info.st_size > kMaxSettingsFileBytes)
        trouble = "larger than 1 MiB";
    close(fd);
    return trouble;
#endif
}

// The store for the file at `path`, or, when that file cannot be read safely, one in memory with
// the defaults (the file itself is left as it is), said in one line on standard error.
template <typename... Arguments>
std::unique_ptr<SettingsStore> CheckedStore(const std::string& path, Arguments&&... arguments) {
    const std::string trouble = SettingsFileTrouble(path);
    if (trouble.empty()) {
        return std::make_unique<QtSettingsStore>(std::forward<Arguments>(arguments)...);
    }
    std::fprintf(stderr, "%s: settings not read (%s); the defaults are used\n", path.c_str(),
                 trouble.c_str());
    return std::make_unique<MemorySettingsStore>();
}

}  // namespace

std::unique_ptr<SettingsStore> OpenNativeSettings(const SettingsLocation& location) {
#if defined(_WIN32)
    return std::make_unique<QtSettingsStore>(location);  // the registry
#else
    return CheckedStore(NativeSettingsPath(location), location);
#endif
}

std::unique_ptr<SettingsStore> OpenProfileSettings(const SettingsLocation& location,
                                                   const std::string& fileName) {
    const QString path = QDir(SettingsFolder(location)).filePath(Q(fileName));
    return CheckedStore(path.toStdString(), path, location.group);
}

std::string NativeSettingsPath(const SettingsLocation& location) {
#if defined(_WIN32)
    const QSettings native(QSettings::NativeFormat, QSettings::UserScope, Q(location.organisation),
                           Q(location.application));
    return native.fileName().toStdString();
#else
    return UserSettingsFile(location).toStdString();
#endif
}

std::string DesktopFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    return WithTrailingSeparator(QDir::toNativeSeparators(folder).toStdString());
}

}  // namespace platform
