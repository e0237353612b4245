/*
 * Locates the records of a metafile and passes them one by one to a callback. ParseWmfHeader has
 * to succeed first, because it sets the offset where ForEachRecord starts.
 */
#include "wmf/wmf_file.h"

#include "imaging_library.h"

namespace imgdll::wmf {
namespace {
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kMetaHeaderSize = 18;
constexpr uint16_t kMetaEof = 0x0000;
}  // namespace

int ParseWmfHeader(const ByteView& bytes, WmfFile& file) {
    file = WmfFile{};
    size_t pos = 0;
    // The placeable header is optional; without its key the METAHEADER starts at offset 0.
    if (bytes.Has(0, 4) && bytes.U32(0) == kPlaceableKey) {
        if (!bytes.Has(0, kPlaceableSize)) return IMG_ERR_FILE_READ;
        file.placeableBounds =
            LogicalRect{bytes.S16(6), bytes.S16(8), bytes.S16(10), bytes.S16(12)};
        pos = kPlaceableSize;
    }
    if (!bytes.Has(pos, kMetaHeaderSize)) return IMG_ERR_FILE_READ;
    const unsigned type = bytes.U16(pos);
    const unsigned headerWords = bytes.U16(pos + 2);
    const unsigned version = bytes.U16(pos + 4);
    // The header gives its own size in 16-bit words, so 18 bytes must read as 9.
    if ((type != 1 && type != 2) || headerWords != kMetaHeaderSize / 2 ||
        (version != 0x0100 && version != 0x0300)) {
        return IMG_ERR_FILE_READ;
    }
    file.objects = bytes.U16(pos + 10);
    file.firstRecord = pos + kMetaHeaderSize;
    return IMG_ERR_NONE;
}

int ForEachRecord(const ByteView& bytes, const WmfFile& file,
                  const std::function<bool(const Record&)>& visit) {
    size_t pos = file.firstRecord;
    for (size_t count = 0; bytes.Has(pos, 6); ++count) {
        if (count >= kMaxRecords) return IMG_ERR_FILE_READ;
        // Sizes count 16-bit words; 64 bits keep the doubling from overflowing. The minimum of 6
        // bytes also guarantees that pos advances.
        const uint64_t size = uint64_t{bytes.U32(pos)} * 2;
        if (size < 6 || !bytes.Has(pos, size)) return IMG_ERR_FILE_READ;
        Record record;
        record.function = bytes.U16(pos + 4);
        if (record.function == kMetaEof) break;
        record.params = ByteView(std::span<const uint8_t>(bytes.data() + pos + 6, size - 6));
        if (!visit(record)) break;
        pos += size;
    }
    return IMG_ERR_NONE;
}

}  // namespace imgdll::wmf
