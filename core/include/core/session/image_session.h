// The image session: every piece of state of one editing session of Trimora or Tessaly, in
// owned parts (files, output options, source, output geometry, view, adjustments, run mode).
// The main window owns exactly one; the unattended runs create one without any window. The
// session is plain data; the operations that work on it live in the other headers of core/.
#pragma once

#include "core/session/program.h"
#include "imaging_library.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {

// A rectangle of source pixels whose right column and bottom row belong to it: a crop, the
// state line's rectangle.
struct SourceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const SourceRect&, const SourceRect&) = default;
};

// A rectangle of view pixels whose right and bottom edges lie just outside it (a frame drawn
// over a view covers left..right-1 and top..bottom-1).
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A point in view pixels, relative to the top-left corner of a view's picture area.
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    unsigned width = 0;
    unsigned height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A slider's range, page size and position, as the window shows it.
struct SliderState {
    int minimum = 0;
    int maximum = 0;
    int pageSize = 1;
    int position = 0;
    friend bool operator==(const SliderState&, const SliderState&) = default;
};

// Frees a pixel block allocated with the alignment it records, or, for a block taken over from
// the imaging library, unlocks and frees the library's handle (see pixel_memory.h). A borrowed
// block belongs to another buffer and is left alone.
struct PixelDeleter {
    size_t alignment = alignof(std::max_align_t);
    ImgHandle handle = nullptr;
    bool borrowed = false;
    void operator()(uint8_t* bytes) const;
};

// A pixel buffer with one owner. Bytes may exceed width x height x 3; never less.
struct PixelBuffer {
    std::unique_ptr<uint8_t[], PixelDeleter> bytes;
    size_t size = 0;
    unsigned width = 0;
    unsigned height = 0;

    uint8_t* data() const { return bytes.get(); }
    explicit operator bool() const { return bytes != nullptr; }
    void reset() { *this = PixelBuffer{}; }
};

// Output types, the value of m_nSaveAs (any other value writes JPEG).
enum OutputType : int {
    kOutputJpeg = 1,
    kOutputPng24 = 2,
    kOutputPng8 = 3,
    kOutputBmp24 = 4,
    kOutputBmp8 = 5,
    kOutputBmp4 = 6,
    kOutputIndexedTransparent = 7,
    kOutputWebp = 8,
    kOutputAvif = 9,
};

// The drawing palette: entry i has red 16i mod 256, green 4i mod 256, blue i, flags 0.
std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> MakeSessionPalette();

// Classic Windows button face (192, 192, 192), the session colour until the window or the
// command line sets another one.
inline constexpr ImgColorRef kDefaultSessionColor = IMG_RGB(192, 192, 192);

// The files and folders of a session. A folder keeps its trailing separator.
struct SessionFiles {
    std::string m_strImageFile;
    std::string m_strOutputFile;
    std::string m_strStateFile;
    std::string m_strInputDir;
    std::string m_strOutputDir;
    // Preview bookkeeping (temporary "VexaPreview" files, removed when the window goes).
    std::string m_strPreviewBase;
    bool m_bPreviewWritten = false;
};

// How a save writes the output (the first five are stored settings of Trimora).
struct OutputOptions {
    int m_nSaveAs = kOutputJpeg;
    int m_nQuality = 85;
    bool m_bProgressive = false;
    bool m_bDecimate = true;
    bool m_bPreviewSave = false;
    bool m_bScaleMode = true;
    // Saved files carry the source's picture information unless this is off.
    bool keepPictureInformation = true;
    // Trimora's stored limit of a saved file's size in KB (1024 bytes); 0: none.
    unsigned maxFileKB = 0;
    // A limit in bytes for this run only (the command line's), replacing maxFileKB; 0: none.
    std::optional<uint64_t> maxFileBytesForRun;
    friend bool operator==(const OutputOptions&, const OutputOptions&) = default;
    // The limit a save obeys, in bytes; 0: none.
    uint64_t MaxFileBytes() const {
        return maxFileBytesForRun ? *maxFileBytesForRun : uint64_t{maxFileKB} * 1024;
    }
};

// How the last save met the size limit: the quality and size written.
struct SaveOutcome {
    int quality = 0;
    unsigned width = 0;
    unsigned height = 0;
    bool shrunk = false;  // the limit made the output smaller than asked
};

// The installed picture.
struct SourceImage {
    PixelBuffer m_pSource;      // W x H RGB pixels
    unsigned m_nSrcWidth = 0;   // W
    unsigned m_nSrcHeight = 0;  // H
    // The loaded file's picture information (the library's kept EXIF block; empty for none).
    std::vector<uint8_t> pictureInfo;
};

// Everything the crop, zoom and output-size rules compute: the output's size, the crop, the
// zoom and its mark, and where the crop frame sits on the original view.
struct Geometry {
    unsigned m_nOutputSize = 256;   // N: the long side of the output
    unsigned m_nTargetWidth = 256;  // N fitted to the output's shape
    unsigned m_nTargetHeight = 256;
    double m_dAspectWH = 1.0;
    double m_dAspectHW = 1.0;
    unsigned m_nOutWidth = 0;  // output size before rotation
    unsigned m_nOutHeight = 0;
    unsigned m_nRenderWidth = 0;  // output size after rotation
    unsigned m_nRenderHeight = 0;
    SourceRect m_rcCrop;
    int m_nZoom = 100;             // 0..100, 100 = whole image
    int m_nZoomMark = 0;           // zoom position where one output pixel = one source pixel
    unsigned m_nDisplayRatio = 1;  // n: the output view shows the output at 1:n
    SourceRect m_rcRestore;        // crop handed over on the command line
    // Square output only: offsets of the placed picture inside the N x N square in output pixels
    // (the view's offsets are SquareViewOffset's), and whether the matte colour may be chosen
    // (padding can occur).
    unsigned m_nPadX = 0;
    unsigned m_nPadY = 0;
    bool m_bMatteEnabled = false;

    // The original view and the crop frame on it.
    double m_dViewScale = 1.0;  // S: source pixels per original-view pixel
    unsigned m_nViewWidth = 0;
    unsigned m_nViewHeight = 0;
    int m_nCropSpanX = 0;            // right - left as taken by the last FitOriginalView
    int m_nCropSpanY = 0;            // bottom - top
    Point m_ptCropCentre{150, 150};  // frame centre in view pixels (relative to the inner rect)
    PixelRect m_rcCropFrame;         // the frame in original-view pixels
    SliderState m_sizeSlider{32, 256, 16, 256};  // the output-size slider
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

// What the window shows besides its controls' own state: the rendered views, the status word and
// the pointer's work on the frame.
// The filters' settings an on-screen render used: sharpening, lightening or darkening, smoothing.
struct FilterSettings {
    bool sharpen = false;
    int sharpenAmount = 0;
    bool lightDark = false;
    std::array<double, 9> lightMatrix{};
    unsigned char channelMask = 7;
    bool smooth = false;
    int smoothAmount = 0;
    friend bool operator==(const FilterSettings&, const FilterSettings&) = default;
};

// What the cut-out, scaled picture of a render was made from: the filters, the crop (or the whole
// source), its size and the resizer.
struct ReductionKey {
    FilterSettings filters;
    bool whole = false;
    SourceRect crop;
    unsigned width = 0;
    unsigned height = 0;
    bool averaged = false;
    friend bool operator==(const ReductionKey&, const ReductionKey&) = default;
};

// Pictures an on-screen render made that the next one uses while what they were made from stays
// the same, so that a step of one control redoes only what that control changes. All are of the
// current source; loading another one empties them.
struct RenderCache {
    // The source as the filters left it (empty without filters): a zoom, size or turn renders
    // without filtering again.
    PixelBuffer filtered;
    FilterSettings filteredWith;
    // The source after the filters that run before the one last changed (sharpening before
    // lightening or darkening, those before smoothing), kept while they stay: a step of the
    // later filter runs only that one. `prefixWith` has the later filters off.
    PixelBuffer filterPrefix;
    FilterSettings prefixWith;
    // The cut-out, scaled picture before its turn: a turn turns only this.
    PixelBuffer unturned;
    ReductionKey unturnedFrom;
};

struct ViewState {
    PixelBuffer m_pOriginalView;  // source scaled to the view size
    PixelBuffer m_pOutputView;    // last on-screen render of the output
    Point m_ptOutputViewAt;       // where m_pOutputView sits in the view (a square's padding)
    PixelBuffer m_pPreviewImage;  // full-size render while the Preview window is open
    RenderCache renderCache;      // what the on-screen renders keep for the next one
    std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> m_palette = MakeSessionPalette();
    std::string m_strStatus;
    Size m_szViewArea{299, 298};          // the original view's picture area as last sized
    bool m_bZoomTracking = false;         // a zoom or size change is being applied
    bool m_bDragging = false;             // the crop frame follows the pointer
    bool m_bOutputViewOutOfDate = false;  // a change awaits the render at the action's end
};

// What is done to the picture on its way to the output.
struct Adjustments {
    int m_nRotation = -1;  // -1 none, 0 = 90, 1 = 180, 2 = 270 clockwise
    int m_nRotationDegrees = 0;
    int m_nBlurPos = 10;  // p: 0..20, 10 neutral
    bool m_bSmooth = false;
    int m_nSmoothAmount = 0;
    bool m_bSharpen = false;
    int m_nSharpenAmount = 0;
    int m_nLightPos = 10;  // q: 0..20, 10 neutral
    bool m_bLightDark = false;
    std::array<double, 9> m_dLightMatrix{0, 0, 0, 0, 1.0, 0, 0, 0, 0};
    unsigned char m_nChannelMask = 7;
    bool m_bAutoUpdate = true;
    ImgColorRef m_crColor = kDefaultSessionColor;  // the matte colour of a square output
    friend bool operator==(const Adjustments&, const Adjustments&) = default;

    // The output is turned by 90 or 270 degrees: its width and height swap.
    bool IsQuarterTurned() const { return m_nRotation == 0 || m_nRotation == 2; }
};

// How the session was started.
struct RunMode {
    bool m_bStandalone = true;
    bool m_bBatch = false;
    bool m_bPreviewSaving = false;
    int m_nInterfaceMode = 0;  // /I: 4 hides the rotation buttons (square output program)
    friend bool operator==(const RunMode&, const RunMode&) = default;
};

// One editing session, in owned parts. The core's actions are the only code that changes it;
// the windows read it.
struct ImageSession {
    SessionFiles files;
    OutputOptions options;
    SourceImage source;
    Geometry geometry;
    ViewState view;
    Adjustments adjustments;
    RunMode mode;
    SaveOutcome lastSave;
    // The program the session belongs to (its title, geometry and choices).
    const Program* program = &kTrimora;

    // True when a source is installed.
    bool HasSource() const {
        return source.m_pSource && source.m_nSrcWidth != 0 && source.m_nSrcHeight != 0;
    }
    bool IsQuarterTurned() const { return adjustments.IsQuarterTurned(); }
    // Whole-picture reductions average pixels: the program has the setting and it is on.
    bool UsesPixelAveraging() const { return program->hasPixelAveraging && options.m_bDecimate; }
    // The crop takes in the whole source: no cut-out is made and the frame cannot move.
    bool CropCoversWholeSource() const {
        const SourceRect& crop = geometry.m_rcCrop;
        return crop.right - crop.left >= static_cast<long long>(source.m_nSrcWidth) - 1 &&
               crop.bottom - crop.top >= static_cast<long long>(source.m_nSrcHeight) - 1;
    }
    // The program's title, the caption of the session's message boxes.
    std::string Title() const { return program->title; }
};

// A session of `program` as it starts: its zoom and JPEG quality, and whether saved files keep
// the picture information as the environment says (stored settings may change that later).
ImageSession NewSession(const Program& program);

}  // namespace core
