/*
 * Renders the session's output and writes it in the chosen file type, and builds the requests for
 * the save dialogs. SaveOutput, SaveOutputAs and SaveOutputOnce differ in where name and type come
 * from and in what the session remembers; each then goes through RenderAndWrite to
 * WriteOutputFile. That function picks the library writer by type, with WriteIndexed reducing the
 * colours first for the palette formats. Library failures come back as an Error taken from the
 * library's last error.
 */
#include "core/saving.h"

#include "core/geometry_policy.h"
#include "core/output_pipeline.h"
#include "core/pixel_memory.h"
#include "core/state_line.h"
#include "platform/paths.h"

#include <array>

namespace core {
namespace {

// A dialog's filter index is used directly as the output type, so these entries must stay in the
// order of the kOutput codes.
constexpr const char* kSaveFilter =
    "JPG File (*.JPG)|*.jpg|24-bit PNG File (*.PNG)|*.png|8-Bit PNG File (*.PNG)|*.png|"
    "24-bit BMP (*.BMP)|*.bmp|8-bit BMP (*.BMP)|*.bmp|4-bit BMP (*.BMP)|*.bmp||";

using Palette = std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES>;

// Quantises to `colours` colours and hands indices and palette to `write`.
template <typename Writer>
Error WriteIndexed(const uint8_t* rgb, unsigned w, unsigned h, int colours, Writer write) {
    const auto bytes = RgbBytes(w, h);
    // One byte per pixel, so a third of the RGB size: 100 x 50 needs 15000 / 3 = 5000 bytes. Width
    // and height are passed as 0 because AllocatePixels rejects a buffer smaller than the RGB size
    // of its dimensions. A picture over the pixel limit gives an empty buffer and ends as out of
    // memory.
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
    if (!s.keepPictureInformation || s.pictureInfo.empty()) return {nullptr, 0};
    // Points into the session's own data, so the result must be used before s.pictureInfo changes.
    return {s.pictureInfo.data(), s.pictureInfo.size()};
}

// Writes to s.m_strOutputFile, so callers set that name first. A failed render returns its own
// error and no file is written.
Error RenderAndWrite(ImageSession& s, int type) {
    const RenderResult image = s.Geometry().RenderForSave(s);
    if (!image.pixels) return image.error;
    return WriteOutputFile(s, s.m_strOutputFile, type, image.pixels.data(), image.pixels.width,
                           image.pixels.height);
}

}  // namespace

SaveDialogRequest MakeSaveDialogRequest(const ImageSession& s) {
    SaveDialogRequest request;
    request.title = "File to save as";
    request.filter = kSaveFilter;
    request.selectedFilter = s.m_nSaveAs;
    // This relies on the BMP codes being greater than the JPEG and PNG codes.
    if (s.m_nSaveAs >= kOutputBmp24)
        request.initialFileName = "*.bmp";
    else if (s.m_nSaveAs == kOutputPng24 || s.m_nSaveAs == kOutputPng8)
        request.initialFileName = "*.png";
    else
        request.initialFileName = "*.jpg";
    request.initialFolder = s.m_strOutputDir;
    return request;
}

// Unlike MakeSaveDialogRequest, takes nothing from the session: it starts at JPEG with no folder
// set, and asks for no overwrite confirmation.
SaveDialogRequest MakeOneTimeSaveDialogRequest() {
    SaveDialogRequest request;
    request.title = "File to save as";
    request.filter =
        "JPG File (*.JPG)|*.JPG|24-bit PNG File (*.PNG)|*.PNG|8-Bit PNG File (*.PNG)|*.PNG|"
        "24-bit BMP (*.BMP)|*.BMP|8-bit BMP (*.BMP)|*.BMP|4-bit BMP (*.BMP)|*.BMP||";
    request.selectedFilter = kOutputJpeg;
    request.initialFileName = "*.JPG";
    request.confirmOverwrite = false;
    return request;
}

bool SavesWithoutDialog(const ImageSession& s) {
    return !s.m_bStandalone || s.m_bBatch || s.m_bPreviewSaving;
}

// Expects w x h RGB pixels. Picture information is passed on for JPEG and both PNG types only; the
// BMP and indexed transparent writers are not given it.
Error WriteOutputFile(const ImageSession& s, const std::string& file, int type, const uint8_t* rgb,
                      unsigned w, unsigned h) {
    const char* name = file.c_str();
    const ImgPictureInfo info = PictureInfoToWrite(s);
    bool written = false;
    switch (type) {
        case kOutputPng24: written = ImgWritePng24WithInfo(name, rgb, w, h, &info) != 0; break;
        case kOutputPng8:
            return WriteIndexed(rgb, w, h, 256,
                                [&](const uint8_t* idx, const ImgPaletteEntry* pal) {
                                    return ImgWritePng8WithInfo(name, idx, w, h, 256, pal, &info);
                                });
        case kOutputBmp24: written = ImgWriteBmp24(name, rgb, w, h) != 0; break;
        case kOutputBmp8:
            return WriteIndexed(rgb, w, h, 256,
                                [&](const uint8_t* idx, const ImgPaletteEntry* pal) {
                                    return ImgWriteBmpIndexed(name, idx, w, h, 8, 256, pal);
                                });
        case kOutputBmp4:
            // The colour count must suit the bit depth handed to the writer: 16 colours for 4
            // bits, 256 for 8.
            return WriteIndexed(rgb, w, h, 16, [&](const uint8_t* idx, const ImgPaletteEntry* pal) {
                return ImgWriteBmpIndexed(name, idx, w, h, 4, 16, pal);
            });
        case kOutputIndexedTransparent:
            return WriteIndexed(
                rgb, w, h, 256, [&](const uint8_t* idx, const ImgPaletteEntry* pal) {
                    return ImgWriteIndexedTransparent(name, idx, w, h, s.m_crColor, -1, pal);
                });
        // Any type without a case of its own is written as JPEG.
        default:
            written = ImgWriteJpegWithInfo(name, rgb, w, h, s.m_nQuality, s.m_bProgressive ? 1 : 0,
                                           &info) != 0;
            break;
    }
    return written ? Error{} : Error::LastLibraryError();
}

Error SaveOutput(ImageSession& s) {
    // The remembered type counts only when saving a preview; otherwise the output is JPEG whatever
    // the file name says.
    const int type = s.m_bPreviewSaving ? s.m_nSaveAs : kOutputJpeg;
    // The default name stays in the session, so later saves see it too.
    if (s.m_strOutputFile.empty()) s.m_strOutputFile = kDefaultOutputFile;
    if (Error error = RenderAndWrite(s, type)) return error;
    // The caller takes a state line as "the output is there": it follows a written output only.
    // A state file that cannot be created is skipped silently.
    if (!s.m_bBatch && !s.m_strStateFile.empty())
        WriteStateFile(s.m_strStateFile, FormatStateLine(s));
    return {};
}

// Path, type and folder are stored before rendering, so they stay remembered even if the save
// fails.
Error SaveOutputAs(ImageSession& s, const SaveDialogChoice& choice) {
    s.m_strOutputFile = choice.path;
    s.m_nSaveAs = choice.filterIndex;
    s.m_strOutputDir = platform::FolderOf(choice.path);
    return RenderAndWrite(s, choice.filterIndex);
}

// Leaves the remembered type and folder alone, so the next regular save dialog still opens with
// them; the output file name does change.
Error SaveOutputOnce(ImageSession& s, const SaveDialogChoice& choice) {
    s.m_strOutputFile = choice.path;
    return RenderAndWrite(s, choice.filterIndex);
}

}  // namespace core
