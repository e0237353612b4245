/*
 * Holds the file dialogs' filter strings and translates between output types, their places in the
 * save list and file name extensions. The table of listed types gives both directions of the list
 * lookup, so the two always agree. Going from a type to an extension loses detail, because several
 * types share one extension.
 */
#include "core/files/file_types.h"

#include "core/session/image_session.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace core {
namespace {

constexpr std::array<int, 8> kListedOutputTypes = {
    kOutputJpeg, kOutputPng24, kOutputPng8, kOutputBmp24,
    kOutputBmp8, kOutputBmp4,  kOutputWebp, kOutputAvif,
};

bool EndsWithIgnoringCase(const std::string& name, std::string_view suffix) {
    // Without this test, a name shorter than the suffix would make the subtraction below step
    // before its start.
    if (name.size() < suffix.size()) return false;
    // Only the name's characters are lowered, so the suffix must be given in lower case.
    return std::equal(
        suffix.begin(), suffix.end(), name.end() - std::ptrdiff_t(suffix.size()),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

const char* const kOpenDialogFilter =
    "Image Files (jpg,bmp,gif,tif,wmf,pcx,png)|Image Files "
    "*.JPG;*.JPEG;*.JPE;*.BMP;*.GIF;*.TIF;*.TIFF;*.WMF;*.PCX;*.PNG;*.HEIC;*.HEIF;*.AVIF;*.WEBP;"
    "*.JXL| JPG Files (*.JPG)|*.JPG;*.JPEG;*.JPE| BMP Files (*.BMP)|*.BMP| GIF Files (*.GIF)|*.GIF|"
    " TIF Files (*.TIF)|*.TIF;*.TIFF| WMF Files (*.WMF)|*.WMF| PCX Files (*.PCX)|*.PCX| PNG Files "
    "(*.PNG)|*.PNG| HEIC Files (*.HEIC)|*.HEIC;*.HEIF| AVIF Files (*.AVIF)|*.AVIF| WebP Files "
    "(*.WEBP)|*.WEBP| JPEG XL Files (*.JXL)|*.JXL| All files (*.*)|*.*||";

// The entries stand in the order of kListedOutputTypes. Change them together, and
// kOneTimeSaveDialogFilter too, or a position in the filter will mean another type in the list.
const char* const kSaveDialogFilter =
    "JPG File (*.JPG)|*.jpg|24-bit PNG File (*.PNG)|*.png|8-Bit PNG File (*.PNG)|*.png|"
    "24-bit BMP (*.BMP)|*.bmp|8-bit BMP (*.BMP)|*.bmp|4-bit BMP (*.BMP)|*.bmp|"
    "WebP File (*.WEBP)|*.webp|AVIF File (*.AVIF)|*.avif||";

const char* const kOneTimeSaveDialogFilter =
    "JPG File (*.JPG)|*.JPG|24-bit PNG File (*.PNG)|*.PNG|8-Bit PNG File (*.PNG)|*.PNG|"
    "24-bit BMP (*.BMP)|*.BMP|8-bit BMP (*.BMP)|*.BMP|4-bit BMP (*.BMP)|*.BMP|"
    "WebP File (*.WEBP)|*.WEBP|AVIF File (*.AVIF)|*.AVIF||";

std::span<const int> ListedOutputTypes() { return kListedOutputTypes; }

// Positions count from 0. A type outside the list, such as kOutputIndexedTransparent, gives -1.
int ListPositionOfOutputType(int type) {
    const auto found = std::find(kListedOutputTypes.begin(), kListedOutputTypes.end(), type);
    return found == kListedOutputTypes.end() ? -1
                                             : static_cast<int>(found - kListedOutputTypes.begin());
}

int OutputTypeAtListPosition(int position) {
    // Position 7 gives kOutputAvif, the last entry; 8 or a negative position gives 0.
    if (position < 0 || position >= static_cast<int>(kListedOutputTypes.size())) return 0;
    return kListedOutputTypes[static_cast<size_t>(position)];
}

// Only the WebP and AVIF endings are told apart. Any other name gives kOutputJpeg, even one ending
// in .png or .bmp, endings that several types share.
int OutputTypeForName(const std::string& name) {
    if (EndsWithIgnoringCase(name, ".webp")) return kOutputWebp;
    if (EndsWithIgnoringCase(name, ".avif")) return kOutputAvif;
    return kOutputJpeg;
}

std::string OutputExtension(int type) {
    switch (type) {
        case kOutputWebp: return ".webp";
        case kOutputAvif: return ".avif";
        case kOutputPng24:
        case kOutputPng8: return ".png";
        case kOutputBmp24:
        case kOutputBmp8:
        case kOutputBmp4:
        case kOutputIndexedTransparent: return ".bmp";
        // kOutputJpeg comes here, as does a type not named above, so the result is never empty.
        default: return ".jpg";
    }
}

}  // namespace core
