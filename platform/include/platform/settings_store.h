// Stored settings behind a narrow interface: named integer and string values in one group. The
// Qt implementation (platform/qt_settings_store.h) keeps them with QSettings; MemorySettingsStore
// keeps them in memory for tests.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The value, or nullopt when it is absent (or not of that type).
    virtual std::optional<int> ReadInt(const std::string& name) = 0;
    virtual std::optional<std::string> ReadString(const std::string& name) = 0;
    virtual void WriteInt(const std::string& name, int value) = 0;
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
    // Writes pending values to their storage; false when that failed.
    virtual bool Flush() = 0;

    int ReadInt(const std::string& name, int fallback) { return ReadInt(name).value_or(fallback); }
    std::string ReadString(const std::string& name, const std::string& fallback) {
        return ReadString(name).value_or(fallback);
    }
};

// Settings in memory; records the order of writes and counts reads, for tests.
class MemorySettingsStore final : public SettingsStore {
public:
    using SettingsStore::ReadInt;
    using SettingsStore::ReadString;

    std::optional<int> ReadInt(const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& name) override;
    void WriteInt(const std::string& name, int value) override;
    void WriteString(const std::string& name, const std::string& value) override;
    bool Flush() override { return true; }

    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
    std::string writeOrder;  // names written, each followed by a space
    int reads = 0;
};

}  // namespace platform
