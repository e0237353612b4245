/*
 * Reduces an EXIF block to the entries the allowlist names and rebuilds it from nothing, so
 * whatever was not picked cannot reach the output. KeepAllowedEntries checks the TIFF header,
 * walks the primary directory and then the Exif sub-directory it points to, sorts what was
 * collected and has libexif write a new block. Collected values are views into the input bytes,
 * which must therefore stay alive until WriteBlock has copied them. The input's byte order is kept
 * throughout, so values are copied without conversion.
 */
#include "picture_info/exif_filter.h"

#include "imaging_library.h"
#include "picture_info/exif_allowlist.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

namespace imgdll::picture_info {
namespace {

// Bounds-checked reads of a TIFF structure in its own byte order.
class TiffBytes {
public:
    explicit TiffBytes(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    // False unless the bytes start with a TIFF header ("II*\0" or "MM\0*").
    bool ReadHeader() {
        if (m_bytes.size() < 8) return false;
        if (m_bytes[0] == 'I' && m_bytes[1] == 'I') {
            m_bigEndian = false;
        } else if (m_bytes[0] == 'M' && m_bytes[1] == 'M') {
            m_bigEndian = true;
        } else {
            return false;
        }
        // U16 reads in the order just set, so the marks must be examined first.
        return U16(2) == 42;
    }
    bool BigEndian() const { return m_bigEndian; }
    bool Has(uint64_t pos, uint64_t count) const {
        // Subtracting after the first test avoids the overflow that pos + count could have: in 100
        // bytes, pos 96 leaves room for a count of 4 at most.
        return pos <= m_bytes.size() && count <= m_bytes.size() - pos;
    }
    // The accessors expect the caller to have checked Has().
    uint16_t U16(size_t pos) const {
        return m_bigEndian ? static_cast<uint16_t>(m_bytes[pos] << 8 | m_bytes[pos + 1])
                           : static_cast<uint16_t>(m_bytes[pos + 1] << 8 | m_bytes[pos]);
    }
    uint32_t U32(size_t pos) const {
        const uint32_t first = U16(pos);
        const uint32_t second = U16(pos + 2);
        // The first half is the high one only in big-endian data: 08 00 00 00 in an "II" file
        // gives first = 8, second = 0, and so 8.
        return m_bigEndian ? first << 16 | second : second << 16 | first;
    }
    std::span<const uint8_t> Sub(size_t pos, size_t count) const {
        return m_bytes.subspan(pos, count);
    }

private:
    std::span<const uint8_t> m_bytes;
    bool m_bigEndian = false;
};

struct KeptEntry {
    ExifDirectory directory;
    uint16_t tag;
    uint16_t format;
    uint32_t count;
    // Points into the input, still in the file's byte order; nothing is owned here.
    std::span<const uint8_t> value;
};

// Bytes per component of the TIFF field types 1-12; 0 for any other.
size_t FormatBytes(uint16_t format) {
    switch (format) {
        case EXIF_FORMAT_BYTE:
        case EXIF_FORMAT_ASCII:
        case EXIF_FORMAT_SBYTE:
        case EXIF_FORMAT_UNDEFINED: return 1;
        case EXIF_FORMAT_SHORT:
        case EXIF_FORMAT_SSHORT: return 2;
        case EXIF_FORMAT_LONG:
        case EXIF_FORMAT_SLONG:
        case EXIF_FORMAT_FLOAT: return 4;
        case EXIF_FORMAT_RATIONAL:
        case EXIF_FORMAT_SRATIONAL:
        case EXIF_FORMAT_DOUBLE: return 8;
        default: return 0;
    }
}

// A linear search is enough, since refusing duplicates keeps the list no longer than the
// allowlist.
bool AlreadyKept(const std::vector<KeptEntry>& kept, ExifDirectory directory, uint16_t tag) {
    for (const KeptEntry& entry : kept) {
        if (entry.directory == directory && entry.tag == tag) return true;
    }
    return false;
}

// Collects the allowed entries of the directory at `offset`; for the primary directory, also
// where the Exif sub-directory is (0 when it has none).
void ReadDirectory(const TiffBytes& tiff, uint32_t offset, ExifDirectory directory,
                   std::vector<KeptEntry>& kept, uint32_t& exifOffset) {
    constexpr uint32_t kLongFormat = EXIF_FORMAT_LONG;
    constexpr uint32_t kIfdFormat = 13;  // the TIFF type IFD, which some writers use
    // A directory outside the data adds nothing and is not an error.
    if (!tiff.Has(offset, 2)) return;
    const unsigned count = tiff.U16(offset);
    for (unsigned i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the 2-byte count: with offset 8, entry 2 starts at 8 + 2
        // + 24 = 34. The sum is 64-bit so that an offset near 4 GB does not wrap round to the
        // start.
        const uint64_t pos = uint64_t{offset} + 2 + uint64_t{i} * 12;
        // A directory cut short keeps the entries read so far.
        if (!tiff.Has(pos, 12)) return;
        const uint16_t tag = tiff.U16(pos);
        const uint16_t format = tiff.U16(pos + 2);
        const uint32_t components = tiff.U32(pos + 4);
        // The pointer is followed only from the primary directory, so directories cannot lead into
        // each other endlessly. If it occurs twice, the later one counts.
        if (directory == ExifDirectory::Primary && tag == kExifDirectoryTag &&
            (format == kLongFormat || format == kIfdFormat) && components == 1) {
            exifOffset = tiff.U32(pos + 8);
            continue;
        }
        const size_t maxBytes = AllowedValueBytes(directory, tag);
        const size_t unit = FormatBytes(format);
        if (maxBytes == 0 || unit == 0 || components == 0) continue;
        // Widened before multiplying, as a 32-bit count times 8 could wrap to a small size and
        // pass the limit. Four rationals give 4 * 8 = 32 bytes, within the 64 allowed for numbers.
        const uint64_t bytes = uint64_t{components} * unit;
        // The first usable entry of a tag wins; one rejected for its size or position does not
        // block a later one.
        if (bytes > maxBytes || AlreadyKept(kept, directory, tag)) continue;
        // TIFF stores values of up to 4 bytes in the entry itself: one SHORT sits at pos + 8,
        // while an 8-byte rational has its offset there.
        const uint64_t valuePos = bytes <= 4 ? pos + 8 : tiff.U32(pos + 8);
        if (!tiff.Has(valuePos, bytes)) continue;
        kept.push_back({directory, tag, format, components, tiff.Sub(valuePos, bytes)});
    }
}

struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
struct ExifEntryUnref {
    void operator()(ExifEntry* entry) const { exif_entry_unref(entry); }
};
struct ExifMemUnref {
    void operator()(ExifMem* mem) const { exif_mem_unref(mem); }
};

// What exif_data_save_data allocated, freed with the allocator it came from.
struct SavedBlock {
    explicit SavedBlock(ExifMem* allocator) : mem(allocator) {}
    SavedBlock(const SavedBlock&) = delete;
    SavedBlock& operator=(const SavedBlock&) = delete;
    ~SavedBlock() {
        if (bytes != nullptr) exif_mem_free(mem, bytes);
    }
    ExifMem* mem;
    unsigned char* bytes = nullptr;
    unsigned size = 0;
};

// Adds one entry to `content`; false when memory runs out.
bool AddEntry(ExifMem* mem, ExifContent* content, uint16_t tag, uint16_t format,
              uint32_t components, std::span<const uint8_t> value) {
    std::unique_ptr<ExifEntry, ExifEntryUnref> entry(exif_entry_new_mem(mem));
    if (!entry) return false;
    // Allocated from the entry's own allocator, because libexif frees the data together with the
    // entry.
    entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, value.size()));
    if (entry->data == nullptr) return false;
    std::memcpy(entry->data, value.data(), value.size());
    entry->size = static_cast<unsigned>(value.size());
    entry->tag = static_cast<ExifTag>(tag);
    entry->format = static_cast<ExifFormat>(format);
    entry->components = components;
    // The content takes its own reference, so the one held here is dropped on return.
    exif_content_add_entry(content, entry.get());
    return true;
}

int WriteBlock(const std::vector<KeptEntry>& entries, bool bigEndian, std::vector<uint8_t>& kept) {
    std::unique_ptr<ExifMem, ExifMemUnref> mem(exif_mem_new_default());
    if (!mem) return IMG_ERR_NO_MEMORY;
    std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new_mem(mem.get()));
    if (!data) return IMG_ERR_NO_MEMORY;
    // Written as given: no entries added to follow the standard, none of ours dropped.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    const ExifByteOrder order = bigEndian ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL;
    // Set while there are no entries: libexif converts the values of existing ones when the order
    // changes, and ours are in this order already.
    exif_data_set_byte_order(data.get(), order);

    for (const KeptEntry& entry : entries) {
        const ExifIfd ifd = entry.directory == ExifDirectory::Primary ? EXIF_IFD_0 : EXIF_IFD_EXIF;
        if (!AddEntry(mem.get(), data->ifd[ifd], entry.tag, entry.format, entry.count,
                      entry.value)) {
            return IMG_ERR_NO_MEMORY;
        }
    }
    unsigned char upright[2];
    // The bytes become 00 01 for Motorola order and 01 00 for Intel.
    exif_set_short(upright, order, 1);
    if (!AddEntry(mem.get(), data->ifd[EXIF_IFD_0], kOrientationTag, EXIF_FORMAT_SHORT, 1,
                  upright)) {
        return IMG_ERR_NO_MEMORY;
    }

    // libexif writes the APP1 form: "Exif\0\0", then the TIFF structure.
    constexpr size_t kHeader = 6;
    // Declared after mem, so it is destroyed first and the allocator still exists when the block
    // is freed.
    SavedBlock saved(mem.get());
    exif_data_save_data(data.get(), &saved.bytes, &saved.size);
    if (saved.bytes == nullptr || saved.size <= kHeader) return IMG_ERR_NO_MEMORY;
    kept.assign(saved.bytes + kHeader, saved.bytes + saved.size);
    return IMG_ERR_NONE;
}

}  // namespace

// Input without a TIFF header, or with no allowed entry, gives IMG_ERR_NONE and an empty `kept`;
// no block is written just for the orientation.
int KeepAllowedEntries(std::span<const uint8_t> bytes, std::vector<uint8_t>& kept) {
    kept.clear();
    TiffBytes tiff(bytes);
    if (!tiff.ReadHeader()) return IMG_ERR_NONE;
    try {
        std::vector<KeptEntry> entries;
        uint32_t exifOffset = 0;
        // ReadHeader has made sure of 8 bytes, so the first directory's offset at 4 can be read
        // unchecked.
        ReadDirectory(tiff, tiff.U32(4), ExifDirectory::Primary, entries, exifOffset);
        if (exifOffset != 0) {
            uint32_t unused = 0;
            ReadDirectory(tiff, exifOffset, ExifDirectory::Exif, entries, unused);
        }
        if (entries.empty()) return IMG_ERR_NONE;
        // In tag order, as TIFF asks: libexif then lays the values out in the same order, so
        // the same information always gives the same block.
        std::sort(entries.begin(), entries.end(), [](const KeptEntry& a, const KeptEntry& b) {
            return a.directory != b.directory ? a.directory < b.directory : a.tag < b.tag;
        });
        return WriteBlock(entries, tiff.BigEndian(), kept);
    } catch (const std::bad_alloc&) {
        kept.clear();
        return IMG_ERR_NO_MEMORY;
    }
}

}  // namespace imgdll::picture_info
