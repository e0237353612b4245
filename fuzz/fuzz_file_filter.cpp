// libFuzzer target: Brozel's filter string ("Name|pattern|...||") turned into dialog entries.
#include "platform/file_filter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view filter(reinterpret_cast<const char*>(data), size);
    for (const platform::FileFilterEntry& entry : platform::ParseFileFilter(filter)) {
        platform::NameWithoutPatternList(entry.name);
    }
    platform::NameWithoutPatternList(filter);
    return 0;
}
