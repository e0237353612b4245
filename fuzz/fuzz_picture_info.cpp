// libFuzzer target: picture information from a file's bytes (the JPEG, PNG, TIFF, WebP and JPEG
// XL containers, the PNG text forms, the EXIF walk and the block written afresh), and the same
// bytes taken as an EXIF block themselves. A kept block must come out of the filter unchanged.
#include "picture_info/exif_filter.h"
#include "picture_info/picture_info_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void ExpectKeptAsItIs(const std::vector<uint8_t>& kept) {
    if (kept.empty()) return;
    std::vector<uint8_t> again;
    if (imgdll::picture_info::KeepAllowedEntries(kept, again) != IMG_ERR_NONE || again != kept) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::vector<uint8_t> kept;
    bool heifItem = false;
    if (imgdll::picture_info::KeptInfoOfFileBytes(bytes, kept, heifItem) == IMG_ERR_NONE) {
        ExpectKeptAsItIs(kept);
    }
    if (imgdll::picture_info::KeepAllowedEntries(bytes, kept) == IMG_ERR_NONE) {
        ExpectKeptAsItIs(kept);
    }
    return 0;
}
