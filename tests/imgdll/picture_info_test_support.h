// A photo's EXIF block made with libexif for the picture information tests: entries that must
// be kept and entries that must never leave (location, maker note, serials, owner, unique id,
// comment, thumbnail), and a look at a block through libexif's own reader.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

namespace picture_info_test {

// Builds a sample EXIF block in memory and reads blocks back, so a test can compare what went into
// a picture with what came out. PhotoExif fills an ExifData through the small adders, which all
// end in AddEntry, and serialises it to bytes; Parse turns such bytes into an ExifData again and
// Find looks up one entry in it. KeptTags and DroppedTags sort the entries PhotoExif writes by
// their expected fate, so a new entry there needs a place in one of them.
struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using OwnedExif = std::unique_ptr<ExifData, ExifDataUnref>;

// Fills the entry by hand, so any pairing of tag and format is possible. `components` counts
// values while `size` counts bytes: three rationals are 3 and 24. The bytes are copied as they
// are, so numbers must already be in the byte order of `data`.
inline void AddEntry(ExifData* data, ExifIfd ifd, uint16_t tag, ExifFormat format,
                     unsigned components, const void* value, size_t size) {
    ExifEntry* entry = exif_entry_new();
    entry->tag = static_cast<ExifTag>(tag);
    entry->format = format;
    entry->components = components;
    entry->size = static_cast<unsigned>(size);
    // The entry owns this copy and libexif frees it with the entry, so it cannot point at the
    // caller's buffer, which is often a local.
    entry->data = static_cast<unsigned char*>(std::malloc(size));  // libexif's default allocator
    std::memcpy(entry->data, value, size);
    exif_content_add_entry(data->ifd[ifd], entry);
    // The content took its own reference when the entry was added; dropping the one from
    // exif_entry_new leaves `data` as the sole owner.
    exif_entry_unref(entry);
}

// EXIF counts the closing NUL of a text, hence the + 1: "N" is stored as 2 components in 2 bytes.
inline void AddText(ExifData* data, ExifIfd ifd, uint16_t tag, const std::string& text) {
    AddEntry(data, ifd, tag, EXIF_FORMAT_ASCII, static_cast<unsigned>(text.size() + 1),
             text.c_str(), text.size() + 1);
}

inline void AddShort(ExifData* data, ExifIfd ifd, uint16_t tag, uint16_t value) {
    unsigned char bytes[2];
    // The value 6 becomes 00 06 in Motorola order and 06 00 in Intel order.
    exif_set_short(bytes, exif_data_get_byte_order(data), value);
    AddEntry(data, ifd, tag, EXIF_FORMAT_SHORT, 1, bytes, 2);
}

inline void AddRationals(ExifData* data, ExifIfd ifd, uint16_t tag,
                         const std::vector<ExifRational>& values) {
    // A rational is two 32-bit numbers, numerator then denominator, so the four values of a lens
    // specification take 32 bytes.
    std::vector<unsigned char> bytes(values.size() * 8);
    for (size_t i = 0; i < values.size(); ++i) {
        exif_set_rational(&bytes[i * 8], exif_data_get_byte_order(data), values[i]);
    }
    AddEntry(data, ifd, tag, EXIF_FORMAT_RATIONAL, static_cast<unsigned>(values.size()),
             bytes.data(), bytes.size());
}

// Tags by number: libexif names a few of the newer ones differently across versions.
namespace tag {
inline constexpr uint16_t kImageDescription = 0x010E, kMake = 0x010F, kModel = 0x0110,
                          kOrientation = 0x0112, kXResolution = 0x011A, kSoftware = 0x0131,
                          kDateTime = 0x0132, kArtist = 0x013B, kCopyright = 0x8298;
inline constexpr uint16_t kExposureTime = 0x829A, kFNumber = 0x829D, kIso = 0x8827,
                          kDateTimeOriginal = 0x9003, kOffsetTimeOriginal = 0x9011, kFlash = 0x9209,
                          kFocalLength = 0x920A, kMakerNote = 0x927C, kUserComment = 0x9286,
                          kSubSecTimeOriginal = 0x9291, kPixelXDimension = 0xA002,
                          kImageUniqueId = 0xA420, kCameraOwnerName = 0xA430,
                          kBodySerialNumber = 0xA431, kLensSpecification = 0xA432,
                          kLensModel = 0xA434, kLensSerialNumber = 0xA435;
// These numbers mean latitude only inside the GPS IFD; the interoperability IFD uses 1 and 2 for
// tags of its own.
inline constexpr uint16_t kGpsLatitudeRef = 0x0001, kGpsLatitude = 0x0002;
}  // namespace tag

// The IFD belongs to the key because Find searches a single IFD.
struct KeptTag {
    ExifIfd ifd;
    uint16_t tag;
};
// The entries of PhotoExif that a written picture keeps, with their values unchanged.
inline const std::vector<KeptTag>& KeptTags() {
    static const std::vector<KeptTag> kEpt = {
        {EXIF_IFD_0, tag::kImageDescription},
        {EXIF_IFD_0, tag::kMake},
        {EXIF_IFD_0, tag::kModel},
        {EXIF_IFD_0, tag::kDateTime},
        {EXIF_IFD_0, tag::kArtist},
        {EXIF_IFD_0, tag::kCopyright},
        {EXIF_IFD_EXIF, tag::kExposureTime},
        {EXIF_IFD_EXIF, tag::kFNumber},
        {EXIF_IFD_EXIF, tag::kIso},
        {EXIF_IFD_EXIF, tag::kDateTimeOriginal},
        {EXIF_IFD_EXIF, tag::kOffsetTimeOriginal},
        {EXIF_IFD_EXIF, tag::kSubSecTimeOriginal},
        {EXIF_IFD_EXIF, tag::kFlash},
        {EXIF_IFD_EXIF, tag::kFocalLength},
        {EXIF_IFD_EXIF, tag::kLensSpecification},
        {EXIF_IFD_EXIF, tag::kLensModel},
    };
    return kEpt;
}
// Entries of PhotoExif that never leave, wherever they are looked for.
inline const std::vector<uint16_t>& DroppedTags() {
    // Numbers without an IFD, so that a test can look for each one in every IFD.
    static const std::vector<uint16_t> kDropped = {
        tag::kXResolution,      tag::kSoftware,       tag::kMakerNote,       tag::kUserComment,
        tag::kPixelXDimension,  tag::kImageUniqueId,  tag::kCameraOwnerName, tag::kBodySerialNumber,
        tag::kLensSerialNumber, tag::kGpsLatitudeRef, tag::kGpsLatitude,
    };
    return kDropped;
}

// A photo's EXIF block (TIFF structure, no "Exif\0\0"), orientation 6, with a thumbnail.
inline std::vector<uint8_t> PhotoExif(ExifByteOrder order) {
    OwnedExif data(exif_data_new());
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // AddShort and AddRationals encode with this order, so it is set ahead of the first entry.
    exif_data_set_byte_order(data.get(), order);
    ExifData* d = data.get();
    AddText(d, EXIF_IFD_0, tag::kImageDescription, "Harbour at dawn");
    AddText(d, EXIF_IFD_0, tag::kMake, "Kelvane Optics");
    AddText(d, EXIF_IFD_0, tag::kModel, "KX-100");
    // The one entry in neither KeptTags nor DroppedTags: a loop over both lists does not cover it.
    AddShort(d, EXIF_IFD_0, tag::kOrientation, 6);
    AddRationals(d, EXIF_IFD_0, tag::kXResolution, {{72, 1}});
    AddText(d, EXIF_IFD_0, tag::kSoftware, "Firmware 1.2");
    AddText(d, EXIF_IFD_0, tag::kDateTime, "2026:03:15 10:00:00");
    AddText(d, EXIF_IFD_0, tag::kArtist, "Ada Example");
    AddText(d, EXIF_IFD_0, tag::kCopyright, "(c) 2026 Ada Example");
    AddRationals(d, EXIF_IFD_EXIF, tag::kExposureTime, {{1, 250}});
    AddRationals(d, EXIF_IFD_EXIF, tag::kFNumber, {{28, 10}});
    AddShort(d, EXIF_IFD_EXIF, tag::kIso, 400);
    AddText(d, EXIF_IFD_EXIF, tag::kDateTimeOriginal, "2026:03:14 15:09:26");
    AddText(d, EXIF_IFD_EXIF, tag::kOffsetTimeOriginal, "+01:00");
    AddText(d, EXIF_IFD_EXIF, tag::kSubSecTimeOriginal, "042");
    AddShort(d, EXIF_IFD_EXIF, tag::kFlash, 16);
    AddRationals(d, EXIF_IFD_EXIF, tag::kFocalLength, {{50, 1}});
    // Shortest and longest focal length, then the smallest f-number at each: 24 to 70 mm, f/2.8 to
    // f/4.
    AddRationals(d, EXIF_IFD_EXIF, tag::kLensSpecification, {{24, 1}, {70, 1}, {28, 10}, {4, 1}});
    AddText(d, EXIF_IFD_EXIF, tag::kLensModel, "Zoom 24-70");
    const uint8_t makerNote[] = {'K', 'V', 'N', 0, 1, 2, 3, 4, 5, 6, 7, 8};
    AddEntry(d, EXIF_IFD_EXIF, tag::kMakerNote, EXIF_FORMAT_UNDEFINED, sizeof makerNote, makerNote,
             sizeof makerNote);
    // The first eight bytes name the character code, "ASCII" padded with NULs; the text follows
    // without a closing NUL.
    const uint8_t comment[] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'a', 't', ' ', 'h', 'o', 'm', 'e'};
    AddEntry(d, EXIF_IFD_EXIF, tag::kUserComment, EXIF_FORMAT_UNDEFINED, sizeof comment, comment,
             sizeof comment);
    AddShort(d, EXIF_IFD_EXIF, tag::kPixelXDimension, 4000);
    AddText(d, EXIF_IFD_EXIF, tag::kImageUniqueId, "0123456789abcdef0123456789abcdef");
    // The same text as kArtist, which is kept, so searching the output for the name cannot show
    // whether this entry leaked; look it up by tag.
    AddText(d, EXIF_IFD_EXIF, tag::kCameraOwnerName, "Ada Example");
    AddText(d, EXIF_IFD_EXIF, tag::kBodySerialNumber, "SN-998877");
    AddText(d, EXIF_IFD_EXIF, tag::kLensSerialNumber, "LN-112233");
    AddText(d, EXIF_IFD_GPS, tag::kGpsLatitudeRef, "N");
    // Degrees, minutes and seconds: 52, 22 and 12.34.
    AddRationals(d, EXIF_IFD_GPS, tag::kGpsLatitude, {{52, 1}, {22, 1}, {1234, 100}});
    // A tiny stand-in for the embedded JPEG thumbnail (IFD1).
    static const uint8_t kThumbnail[] = {0xFF, 0xD8, 0xFF, 0xD9};
    // libexif frees this buffer together with `d`, so the static array has to be copied to the
    // heap.
    d->data = static_cast<unsigned char*>(std::malloc(sizeof kThumbnail));
    std::memcpy(d->data, kThumbnail, sizeof kThumbnail);
    d->size = sizeof kThumbnail;

    unsigned char* saved = nullptr;
    unsigned size = 0;
    exif_data_save_data(d, &saved, &size);
    std::vector<uint8_t> block(saved + 6, saved + size);  // past "Exif\0\0"
    std::free(saved);
    return block;
}

// libexif's reading of a TIFF-structured block, as it stands (nothing added or left out).
inline OwnedExif Parse(const std::vector<uint8_t>& block) {
    // exif_data_load_data expects the six-byte header that PhotoExif strips, so it is put back.
    std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), block.begin(), block.end());
    OwnedExif data(exif_data_new());
    // Left on, this option makes libexif repair the entries after loading, and a test would see
    // tags that the block does not hold.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // Left on, this one skips tags libexif does not know, and an entry that leaked could pass for
    // a dropped one.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    // The call returns no status, so a damaged block shows up only as missing entries.
    exif_data_load_data(data.get(), app1.data(), static_cast<unsigned>(app1.size()));
    return data;
}

// Null when the IFD has no such tag. The entry still belongs to `data`, so the OwnedExif from
// Parse must outlive the pointer.
inline ExifEntry* Find(ExifData* data, ExifIfd ifd, uint16_t tag) {
    return exif_content_get_entry(data->ifd[ifd], static_cast<ExifTag>(tag));
}

}  // namespace picture_info_test
