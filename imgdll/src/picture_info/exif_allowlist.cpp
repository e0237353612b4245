#include "picture_info/exif_allowlist.h"

#include <array>

namespace imgdll::picture_info {
namespace {

struct AllowedEntry {
    ExifDirectory directory;
    uint16_t tag;
    size_t maxBytes;
};

constexpr size_t kLongText = 2048;  // description, author, copyright
constexpr size_t kShortText = 256;  // names of makers and models, dates
constexpr size_t kValues = 64;      // numbers: a few rationals at most

using enum ExifDirectory;

// Orientation is not listed: it is always written as 1, the pixels being turned already.
constexpr std::array kAllowed{
    AllowedEntry{Primary, 0x010E, kLongText},   // ImageDescription
    AllowedEntry{Primary, 0x010F, kShortText},  // Make
    AllowedEntry{Primary, 0x0110, kShortText},  // Model
    AllowedEntry{Primary, 0x0132, kShortText},  // DateTime
    AllowedEntry{Primary, 0x013B, kLongText},   // Artist
    AllowedEntry{Primary, 0x8298, kLongText},   // Copyright
    AllowedEntry{Exif, 0x829A, kValues},        // ExposureTime
    AllowedEntry{Exif, 0x829D, kValues},        // FNumber
    AllowedEntry{Exif, 0x8822, kValues},        // ExposureProgram
    AllowedEntry{Exif, 0x8827, kValues},        // PhotographicSensitivity (ISO)
    AllowedEntry{Exif, 0x8830, kValues},        // SensitivityType
    AllowedEntry{Exif, 0x8832, kValues},        // RecommendedExposureIndex
    AllowedEntry{Exif, 0x8833, kValues},        // ISOSpeed
    AllowedEntry{Exif, 0x9000, kValues},        // ExifVersion
    AllowedEntry{Exif, 0x9003, kShortText},     // DateTimeOriginal
    AllowedEntry{Exif, 0x9004, kShortText},     // DateTimeDigitized
    AllowedEntry{Exif, 0x9010, kShortText},     // OffsetTime
    AllowedEntry{Exif, 0x9011, kShortText},     // OffsetTimeOriginal
    AllowedEntry{Exif, 0x9012, kShortText},     // OffsetTimeDigitized
    AllowedEntry{Exif, 0x9201, kValues},        // ShutterSpeedValue
    AllowedEntry{Exif, 0x9202, kValues},        // ApertureValue
    AllowedEntry{Exif, 0x9203, kValues},        // BrightnessValue
    AllowedEntry{Exif, 0x9204, kValues},        // ExposureBiasValue
    AllowedEntry{Exif, 0x9205, kValues},        // MaxApertureValue
    AllowedEntry{Exif, 0x9206, kValues},        // SubjectDistance
    AllowedEntry{Exif, 0x9207, kValues},        // MeteringMode
    AllowedEntry{Exif, 0x9208, kValues},        // LightSource
    AllowedEntry{Exif, 0x9209, kValues},        // Flash
    AllowedEntry{Exif, 0x920A, kValues},        // FocalLength
    AllowedEntry{Exif, 0x9290, kShortText},     // SubSecTime
    AllowedEntry{Exif, 0x9291, kShortText},     // SubSecTimeOriginal
    AllowedEntry{Exif, 0x9292, kShortText},     // SubSecTimeDigitized
    AllowedEntry{Exif, 0xA215, kValues},        // ExposureIndex
    AllowedEntry{Exif, 0xA402, kValues},        // ExposureMode
    AllowedEntry{Exif, 0xA403, kValues},        // WhiteBalance
    AllowedEntry{Exif, 0xA404, kValues},        // DigitalZoomRatio
    AllowedEntry{Exif, 0xA405, kValues},        // FocalLengthIn35mmFilm
    AllowedEntry{Exif, 0xA406, kValues},        // SceneCaptureType
    AllowedEntry{Exif, 0xA407, kValues},        // GainControl
    AllowedEntry{Exif, 0xA408, kValues},        // Contrast
    AllowedEntry{Exif, 0xA409, kValues},        // Saturation
    AllowedEntry{Exif, 0xA40A, kValues},        // Sharpness
    AllowedEntry{Exif, 0xA40C, kValues},        // SubjectDistanceRange
    AllowedEntry{Exif, 0xA432, kValues},        // LensSpecification
    AllowedEntry{Exif, 0xA433, kShortText},     // LensMake
    AllowedEntry{Exif, 0xA434, kShortText},     // LensModel
};

}  // namespace

size_t AllowedValueBytes(ExifDirectory directory, uint16_t tag) {
    for (const AllowedEntry& entry : kAllowed) {
        if (entry.directory == directory && entry.tag == tag) return entry.maxBytes;
    }
    return 0;
}

}  // namespace imgdll::picture_info
