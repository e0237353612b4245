/*
 * Keeps settings in memory, with integers and strings in separate maps: a name written as one type
 * isn't found when read as the other.
 */
#include "platform/settings_store.h"

namespace platform {

std::optional<int> MemorySettingsStore::ReadInt(const std::string& name) {
    // Counts lookups that find nothing as well.
    ++reads;
    auto it = ints.find(name);
    if (it == ints.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> MemorySettingsStore::ReadString(const std::string& name) {
    ++reads;
    auto it = strings.find(name);
    if (it == strings.end()) return std::nullopt;
    return it->second;
}

void MemorySettingsStore::WriteInt(const std::string& name, int value) {
    ints[name] = value;
    // Each write adds the name again, even when it replaces a value.
    writeOrder += name + " ";
}

void MemorySettingsStore::WriteString(const std::string& name, const std::string& value) {
    strings[name] = value;
    writeOrder += name + " ";
}

}  // namespace platform
