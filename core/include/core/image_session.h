// The image session: every piece of state of one editing session of Trimora (and, with a few
// fields unused, of Tessaly). The main window owns exactly one; the unattended runs create one
// without any window. The session is plain data; the operations that work on it live in the
// other headers of core/ (loading, rendering, saving, geometry, start options).
#pragma once

#include "imaging_library.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace core {

// An inclusive rectangle (right and bottom belong to it), or a rectangle of client coordinates.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Frees a pixel block allocated with the alignment it records, or, for a block taken over from
// the imaging library, unlocks and frees the library's handle (see pixel_memory.h).
struct PixelDeleter {
    size_t alignment = alignof(std::max_align_t);
    ImgHandle handle = nullptr;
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
};

// The drawing palette: entry i has red 16i mod 256, green 4i mod 256, blue i, flags 0.
std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> MakeSessionPalette();

// Classic Windows button face (192, 192, 192), the session colour until the window or the
// command line sets another one.
inline constexpr ImgColorRef kDefaultSessionColor = IMG_RGB(192, 192, 192);

struct ImageSession {
    // ---- Files, folders and status text. A folder keeps its trailing separator.
    std::string m_strImageFile;
    std::string m_strOutputFile;
    std::string m_strStateFile;
    std::string m_strInputDir;
    std::string m_strOutputDir;
    std::string m_strStatus;

    // ---- Output options (the first five are stored settings of Trimora).
    int m_nSaveAs = kOutputJpeg;
    int m_nQuality = 85;
    bool m_bProgressive = false;
    bool m_bDecimate = true;
    bool m_bPreviewSave = false;
    bool m_bScaleMode = true;

    // ---- Source image and views.
    PixelBuffer m_pSource;            // W x H RGB pixels
    unsigned m_nSrcWidth = 0;         // W
    unsigned m_nSrcHeight = 0;        // H
    double m_dAspectWH = 1.0;
    double m_dAspectHW = 1.0;
    double m_dViewScale = 1.0;        // S: source pixels per original-view pixel
    unsigned m_nViewWidth = 0;
    unsigned m_nViewHeight = 0;
    PixelBuffer m_pOriginalView;      // source scaled to the view size
    PixelBuffer m_pOutputView;        // last on-screen render of the output
    PixelBuffer m_pPreviewImage;      // full-size render while the Preview window is open
    std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> m_palette = MakeSessionPalette();

    // ---- Geometry.
    unsigned m_nOutputSize = 256;     // N: the long side of the output
    unsigned m_nTargetWidth = 256;    // N fitted to the output's shape
    unsigned m_nTargetHeight = 256;
    unsigned m_nOutWidth = 0;         // output size before rotation
    unsigned m_nOutHeight = 0;
    unsigned m_nRenderWidth = 0;      // output size after rotation
    unsigned m_nRenderHeight = 0;
    Rect m_rcCrop;                    // inclusive source pixels
    int m_nZoom = 100;                // 0..100, 100 = whole image
    int m_nRotation = -1;             // -1 none, 0 = 90, 1 = 180, 2 = 270 clockwise
    int m_nRotationDegrees = 0;
    unsigned m_nDisplayRatio = 1;     // n: the output view shows the output at 1:n
    Rect m_rcRestore;                 // crop handed over on the command line

    // Crop interaction state shared by the geometry arithmetic and the window.
    int m_nCropSpanX = 0;             // right - left as taken by the last FitOriginalView
    int m_nCropSpanY = 0;             // bottom - top
    Point m_ptCropCentre{150, 150};   // frame centre in view pixels (relative to the inner rect)
    Rect m_rcCropFrame;               // the frame in the window's client coordinates
    int m_nZoomMark = 0;              // zoom position where one output pixel = one source pixel
    bool m_bZoomTracking = false;     // a zoom or size change is being applied

    // ---- Adjustments.
    int m_nBlurPos = 10;              // p: 0..20, 10 neutral
    bool m_bSmooth = false;
    int m_nSmoothAmount = 0;
    bool m_bSharpen = false;
    int m_nSharpenAmount = 0;
    int m_nLightPos = 10;             // q: 0..20, 10 neutral
    bool m_bLightDark = false;
    std::array<double, 9> m_dLightMatrix{0, 0, 0, 0, 1.0, 0, 0, 0, 0};
    unsigned char m_nChannelMask = 7;
    bool m_bAutoUpdate = true;
    ImgColorRef m_crColor = kDefaultSessionColor;

    // ---- Mode flags.
    bool m_bStandalone = true;
    bool m_bBatch = false;
    bool m_bInitialized = false;
    bool m_bPreviewSaving = false;

    // ---- Preview bookkeeping (temporary "VexaPreview" files, removed when the window goes).
    std::string m_strPreviewBase;
    bool m_bPreviewWritten = false;

    // ---- Not a field of the window: the caption of every message box of the session.
    std::string applicationTitle = "Trimora";

    // True when a source is installed.
    bool HasSource() const { return m_pSource && m_nSrcWidth != 0 && m_nSrcHeight != 0; }
};

}  // namespace core
