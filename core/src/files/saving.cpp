#include "core/files/saving.h"

#include "core/files/file_types.h"
#include "core/files/size_limit.h"
#include "core/geometry/square_geometry.h"
#include "core/pipeline/output_pipeline.h"
#include "core/runs/state_line.h"
#include "core/session/pixel_memory.h"
#include "imaging_library_handle.hpp"
#include "platform/paths.h"

#include <array>
#include <optional>

namespace core {
namespace {

using Palette = std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES>;

// Quantises to `colours` colours and hands indices and palette to `write`.
template <typename Writer>
Error WriteIndexed(const uint8_t* rgb, unsigned w, unsigned h, int colours, Writer write) {
    const auto bytes = RgbBytes(w, h);
    PixelBuffer indices = bytes ? AllocatePixels(*bytes / 3, 0, 0) : PixelBuffer{};
    if (!indices) return Error::OutOfMemory();
    Palette palette{};
    if (!ImgQuantize(rgb, indices.data(), w, h, colours, palette.data()))
        return Error::LastLibraryError();
    if (!write(indices.data(), palette.data())) return Error::LastLibraryError();
    return {};
}

// What a written file carries of the source's picture information.
ImgPictureInfo PictureInfoToWrite(const ImageSession& s) {
    if (!s.options.keepPictureInformation || s.source.pictureInfo.empty()) return {nullptr, 0};
    return {s.source.pictureInfo.data(), s.source.pictureInfo.size()};
}

// The bytes of an encoder's handle; the library's error when there is none.
Encoding EncodingOf(ImgHandle handle) {
    const imgdll::OwnedHandle owned(handle);
    if (!owned) return {{}, Error::LastLibraryError()};
    const imgdll::HandleLock lock = owned.Lock();
    if (!lock) return {{}, Error::LastLibraryError()};
    return {{lock.begin(), lock.end()}, {}};
}

// Quantises to `colours` colours and encodes indices and palette with `encode`.
template <typename Encoder>
Encoding EncodeIndexed(const uint8_t* rgb, unsigned w, unsigned h, int colours, Encoder encode) {
    Encoding result;
    result.error =
        WriteIndexed(rgb, w, h, colours, [&](const uint8_t* idx, const ImgPaletteEntry* pal) {
            result = EncodingOf(encode(idx, pal));
            return !result.error;
        });
    if (result.error) result.bytes.clear();
    return result;
}

// The output of type `type` encoded in memory at `quality`; the same bytes its writer writes.
Encoding EncodeOutputType(const ImageSession& s, int type, int quality, const uint8_t* rgb,
                          unsigned w, unsigned h) {
    const ImgPictureInfo info = PictureInfoToWrite(s);
    switch (type) {
        case kOutputPng24: return EncodingOf(ImgEncodePng24(rgb, w, h, &info));
        case kOutputPng8:
            return EncodeIndexed(rgb, w, h, 256,
                                 [&](const uint8_t* idx, const ImgPaletteEntry* pal) {
                                     return ImgEncodePng8(idx, w, h, 256, pal, &info);
                                 });
        case kOutputBmp24: return EncodingOf(ImgEncodeBmp24(rgb, w, h));
        case kOutputBmp8:
            return EncodeIndexed(rgb, w, h, 256,
                                 [&](const uint8_t* idx, const ImgPaletteEntry* pal) {
                                     return ImgEncodeBmpIndexed(idx, w, h, 8, 256, pal);
                                 });
        case kOutputBmp4:
            return EncodeIndexed(rgb, w, h, 16,
                                 [&](const uint8_t* idx, const ImgPaletteEntry* pal) {
                                     return ImgEncodeBmpIndexed(idx, w, h, 4, 16, pal);
                                 });
        case kOutputWebp: return EncodingOf(ImgEncodeWebp(rgb, w, h, quality, &info));
        case kOutputAvif: return EncodingOf(ImgEncodeAvif(rgb, w, h, quality, &info));
        default:
            return EncodingOf(
                ImgEncodeJpeg(rgb, w, h, quality, s.options.m_bProgressive ? 1 : 0, &info));
    }
}

bool IsLossy(int type) {
    return type != kOutputPng24 && type != kOutputPng8 && type != kOutputBmp24 &&
           type != kOutputBmp8 && type != kOutputBmp4;
}

// "50 KB" for whole kilobytes, else "51234 bytes".
std::string LimitText(uint64_t bytes) {
    if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " bytes";
}

// The output encoded within the session's size limit: the highest quality that fits, or (where
// the program's output may change size) a smaller picture.
SaveEncoding EncodeWithinLimit(const ImageSession& s, int type, const uint8_t* rgb, unsigned w,
                               unsigned h) {
    // The picture at the size last asked for, made from the full-size one.
    PixelBuffer smaller;
    const EncodeOutput encode = [&](int quality, unsigned width, unsigned height) -> Encoding {
        if (width == w && height == h) return EncodeOutputType(s, type, quality, rgb, w, h);
        if (smaller.width != width || smaller.height != height) {
            const auto bytes = RgbBytes(width, height);
            smaller = bytes ? AllocatePixels(*bytes, width, height) : PixelBuffer{};
            if (!smaller) return {{}, Error::OutOfMemory()};
            if (!ImgResizeAveraged(rgb, w, h, smaller.data(), width, height)) {
                smaller = PixelBuffer{};
                return {{}, Error::LastLibraryError()};
            }
        }
        return EncodeOutputType(s, type, quality, smaller.data(), width, height);
    };
    SizeLimitRequest request;
    request.maxBytes = s.options.MaxFileBytes();
    request.lossy = IsLossy(type);
    request.quality = s.options.m_nQuality;
    request.width = w;
    request.height = h;
    request.mayShrink = s.program->layout != OutputLayout::Square;
    SizeLimitResult result = FitWithinLimit(request, encode);
    if (result.error) return {{{}, result.error}, {}};
    if (!result.fits) {
        return {{{},
                 Error::LimitNotMet(LimitText(request.maxBytes),
                                    request.lossy ? static_cast<unsigned>(request.quality) : 0)},
                {}};
    }
    return {{std::move(result.bytes), {}},
            {result.quality, result.width, result.height, result.shrunk()}};
}

// The GIF-style indexed type has no encoder to memory: it is written by its file writer.
Error WriteIndexedTransparent(const ImageSession& s, const std::string& file, const uint8_t* rgb,
                              unsigned w, unsigned h) {
    return WriteIndexed(rgb, w, h, 256, [&](const uint8_t* idx, const ImgPaletteEntry* pal) {
        return ImgWriteIndexedTransparent(file.c_str(), idx, w, h, s.adjustments.m_crColor, -1,
                                          pal);
    });
}

Error RenderAndWrite(ImageSession& s, int type) {
    s.lastSave = {};
    if (type == kOutputIndexedTransparent) {
        const RenderResult image = RenderForSave(s);
        if (!image.pixels) return image.error;
        const unsigned w = image.pixels.width;
        const unsigned h = image.pixels.height;
        if (Error error =
                WriteIndexedTransparent(s, s.files.m_strOutputFile, image.pixels.data(), w, h))
            return error;
        s.lastSave = {s.options.m_nQuality, w, h, false};
        return {};
    }
    SaveEncoding encoded = EncodeSave(s, type);
    if (encoded.encoding.error) return encoded.encoding.error;
    const std::vector<uint8_t>& bytes = encoded.encoding.bytes;
    if (!ImgWriteFile(s.files.m_strOutputFile.c_str(), bytes.data(), bytes.size()))
        return Error::LastLibraryError();
    s.lastSave = encoded.outcome;
    return {};
}

// The output type of a Save dialog's filter entry; JPEG for an entry the dialog does not have.
int OutputTypeOfFilter(int filterIndex) {
    const int type = OutputTypeAtListPosition(filterIndex - 1);
    return type != 0 ? type : kOutputJpeg;
}

}  // namespace

RenderResult RenderForSave(ImageSession& s) {
    const Geometry& g = s.geometry;
    if (s.program->layout == OutputLayout::Square &&
        (g.m_nOutputSize > g.m_nOutWidth || g.m_nOutputSize > g.m_nOutHeight))
        return PadToSquare(s);
    return RenderOutput(s, false);
}

SaveEncoding EncodeSave(ImageSession& s, int type) {
    const RenderResult image = RenderForSave(s);
    if (!image.pixels) return {{{}, image.error}, {}};
    const unsigned w = image.pixels.width;
    const unsigned h = image.pixels.height;
    if (s.options.MaxFileBytes() != 0) return EncodeWithinLimit(s, type, image.pixels.data(), w, h);
    const int quality = s.options.m_nQuality;
    return {EncodeOutputType(s, type, quality, image.pixels.data(), w, h), {quality, w, h, false}};
}

int NextSaveType(const ImageSession& s) {
    if (s.mode.m_bPreviewSaving) return s.options.m_nSaveAs;
    if (SavesWithoutDialog(s)) {
        return OutputTypeForName(s.files.m_strOutputFile.empty() ? kDefaultOutputFile
                                                                 : s.files.m_strOutputFile);
    }
    if (!s.program->saveDialogRemembers) return kOutputJpeg;
    // The entry the Save dialog opens on (MakeSaveDialogRequest), without building the request.
    return OutputTypeOfFilter(ListPositionOfOutputType(s.options.m_nSaveAs) + 1);
}

NextSaveSize MeasureNextSave(ImageSession& s) {
    const int type = NextSaveType(s);
    if (type == kOutputIndexedTransparent || !s.HasSource()) return {};
    SaveEncoding encoded = EncodeSave(s, type);
    if (encoded.encoding.error) return {std::nullopt, std::move(encoded.encoding.error)};
    return {encoded.encoding.bytes.size(), {}};
}

bool SameNextSave(const ImageSession& a, const ImageSession& b) {
    return a.program == b.program && a.source.m_pSource.data() == b.source.m_pSource.data() &&
           a.source.m_nSrcWidth == b.source.m_nSrcWidth &&
           a.source.m_nSrcHeight == b.source.m_nSrcHeight && a.options == b.options &&
           a.geometry == b.geometry && a.adjustments == b.adjustments && a.mode == b.mode &&
           NextSaveType(a) == NextSaveType(b) && a.source.pictureInfo == b.source.pictureInfo;
}

SaveDialogRequest MakeSaveDialogRequest(const ImageSession& s) {
    SaveDialogRequest request;
    request.title = "File to save as";
    request.filter = kSaveDialogFilter;
    // A type without an entry (7, or a stored number out of range) selects none.
    request.selectedFilter = ListPositionOfOutputType(s.options.m_nSaveAs) + 1;
    // Type 7 and stored numbers above the BMP types propose "*.bmp", as they always did.
    const int proposed = s.options.m_nSaveAs > kOutputAvif ? kOutputBmp24 : s.options.m_nSaveAs;
    request.initialFileName = "*" + OutputExtension(proposed);
    request.initialFolder = s.files.m_strOutputDir;
    return request;
}

SaveDialogRequest MakeOneTimeSaveDialogRequest() {
    SaveDialogRequest request;
    request.title = "File to save as";
    request.filter = kOneTimeSaveDialogFilter;
    request.selectedFilter = kOutputJpeg;
    request.initialFileName = "*.JPG";
    request.confirmOverwrite = false;
    return request;
}

bool SavesWithoutDialog(const ImageSession& s) {
    return !s.mode.m_bStandalone || s.mode.m_bBatch || s.mode.m_bPreviewSaving;
}

Error SaveOutputOfType(ImageSession& s, int type) {
    if (s.files.m_strOutputFile.empty()) s.files.m_strOutputFile = kDefaultOutputFile;
    return RenderAndWrite(s, type);
}

Error SaveOutput(ImageSession& s) {
    const int type =
        s.mode.m_bPreviewSaving ? s.options.m_nSaveAs : OutputTypeForName(s.files.m_strOutputFile);
    if (Error error = SaveOutputOfType(s, type)) return error;
    // The caller takes a state line as "the output is there": it follows a written output only.
    // A state file that cannot be created is skipped silently.
    if (!s.mode.m_bBatch && !s.files.m_strStateFile.empty())
        WriteStateFile(s.files.m_strStateFile, FormatStateLine(s));
    return {};
}

Error SaveOutputAs(ImageSession& s, const SaveDialogChoice& choice) {
    s.files.m_strOutputFile = choice.path;
    s.options.m_nSaveAs = OutputTypeOfFilter(choice.filterIndex);
    s.files.m_strOutputDir = platform::FolderOf(choice.path);
    return RenderAndWrite(s, s.options.m_nSaveAs);
}

Error SaveOutputOnce(ImageSession& s, const SaveDialogChoice& choice) {
    s.files.m_strOutputFile = choice.path;
    return RenderAndWrite(s, OutputTypeOfFilter(choice.filterIndex));
}

std::string ShrunkOutputText(const ImageSession& s) {
    if (!s.lastSave.shrunk) return {};
    return "made " + std::to_string(s.lastSave.width) + " x " + std::to_string(s.lastSave.height) +
           " to stay within " + std::to_string(s.options.MaxFileBytes()) + " bytes";
}

}  // namespace core
