#include "platform/qt_settings_store.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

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

// The folder that holds the user's settings files of `location` (on Windows, where the native
// store is the registry, the folder of the INI form).
QString SettingsFolder(const SettingsLocation& location) {
    const QSettings ini(QSettings::IniFormat, QSettings::UserScope, Q(location.organisation),
                        Q(location.application));
    return QFileInfo(ini.fileName()).absolutePath();
}

}  // namespace

std::unique_ptr<SettingsStore> OpenNativeSettings(const SettingsLocation& location) {
    return std::make_unique<QtSettingsStore>(location);
}

std::unique_ptr<SettingsStore> OpenProfileSettings(const SettingsLocation& location,
                                                   const std::string& fileName) {
    const QString path = QDir(SettingsFolder(location)).filePath(Q(fileName));
    return std::make_unique<QtSettingsStore>(path, location.group);
}

std::string NativeSettingsPath(const SettingsLocation& location) {
    const QSettings native(QSettings::NativeFormat, QSettings::UserScope, Q(location.organisation),
                           Q(location.application));
    return native.fileName().toStdString();
}

std::string DesktopFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    return WithTrailingSeparator(QDir::toNativeSeparators(folder).toStdString());
}

}  // namespace platform
