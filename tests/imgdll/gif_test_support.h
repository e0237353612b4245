// giflib used directly by the tests: fixtures written frame by frame, and files read back
// whole with DGifSlurp.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace codec_test {

// Builds GIF files in memory with giflib and reads files from disk back into plain values, so a
// test can compare what was stored without handling giflib's structures. Encoding walks a
// fixture's frames in order, writing the optional control extension, the descriptor and then the
// pixel rows, while a callback appends the output to a vector. Reading loads the whole file and
// copies out the global data and the first image before giflib's memory is released.
struct GifFixtureFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<GifColorType> localColours;  // none when empty
    std::vector<uint8_t> indices;            // rows top to bottom
    int transparentIndex = -1;               // a Graphic Control Extension when >= 0
};

struct GifFixture {
    int screenWidth = 0, screenHeight = 0;
    std::vector<GifColorType> globalColours;  // none when empty
    int backgroundIndex = 0;
    std::vector<GifFixtureFrame> frames;
};

namespace detail {
// giflib calls this for each piece of output; UserData is the vector pointer given to EGifOpen.
// Returning the full size reports success, as a smaller count would be taken as a write failure.
inline int AppendToVector(GifFileType* gif, const GifByteType* bytes, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + size);
    return size;
}
// Null tells giflib that there is no colour table. Otherwise the caller owns the map and must free
// it with GifFreeMapObject.
inline ColorMapObject* MapOf(const std::vector<GifColorType>& colours) {
    return colours.empty() ? nullptr
                           : GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}
}  // namespace detail

// Colour tables must have a power-of-two size (2..256).
inline std::vector<uint8_t> EncodeGifFixture(const GifFixture& fixture) {
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, detail::AppendToVector, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = detail::MapOf(fixture.globalColours);
    EGifPutScreenDesc(gif, fixture.screenWidth, fixture.screenHeight, 8, fixture.backgroundIndex,
                      global);
    // giflib made its own copy of the map, so this one can go at once; freeing null is harmless.
    GifFreeMapObject(global);
    for (const GifFixtureFrame& frame : fixture.frames) {
        // A control extension applies to the image that follows it, so it has to be written before
        // the image descriptor.
        if (frame.transparentIndex >= 0) {
            GraphicsControlBlock control{};
            control.TransparentColor = frame.transparentIndex;
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        }
        ColorMapObject* local = detail::MapOf(frame.localColours);
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                         local);
        GifFreeMapObject(local);
        std::vector<int> order;
        // Interlaced rows must be sent in four passes. With height 10 the order is 0, 8, then 4,
        // then 2, 6, then 1, 3, 5, 7, 9.
        if (frame.interlaced) {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = start[pass]; y < frame.height; y += step[pass]) order.push_back(y);
            }
        } else {
            for (int y = 0; y < frame.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // EGifPutLine wants a writable row, hence the copy from the const fixture. The indices
            // must hold width * height entries.
            std::vector<GifPixelType> row(frame.indices.begin() + y * frame.width,
                                          frame.indices.begin() + (y + 1) * frame.width);
            EGifPutLine(gif, row.data(), frame.width);
        }
    }
    // Closing writes the trailer through the callback, so the bytes are complete only after this
    // call.
    EGifCloseFile(gif, &error);
    return bytes;
}

struct GifFileFacts {
    std::string signature;  // "GIF87a" or "GIF89a"
    int screenWidth = 0, screenHeight = 0;
    int globalColourCount = 0;
    std::vector<GifColorType> globalColours;
    int imageCount = 0;
    int firstWidth = 0, firstHeight = 0;
    int transparentIndex = -1;  // of the first image
    bool hasControlExtension = false;
    std::vector<uint8_t> firstIndices;
};

// Gives nullopt when the file cannot be opened, cannot be decoded whole or holds no image.
inline std::optional<GifFileFacts> ReadGifFacts(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return std::nullopt;
    std::optional<GifFileFacts> facts;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        facts.emplace();
        facts->signature = DGifGetGifVersion(gif);
        facts->screenWidth = gif->SWidth;
        facts->screenHeight = gif->SHeight;
        if (gif->SColorMap != nullptr) {
            facts->globalColourCount = gif->SColorMap->ColorCount;
            facts->globalColours.assign(gif->SColorMap->Colors,
                                        gif->SColorMap->Colors + gif->SColorMap->ColorCount);
        }
        facts->imageCount = gif->ImageCount;
        const SavedImage& first = gif->SavedImages[0];
        facts->firstWidth = first.ImageDesc.Width;
        facts->firstHeight = first.ImageDesc.Height;
        facts->firstIndices.assign(
            first.RasterBits, first.RasterBits + first.ImageDesc.Width * first.ImageDesc.Height);
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) {
            for (int i = 0; i < first.ExtensionBlockCount; ++i) {
                if (first.ExtensionBlocks[i].Function == GRAPHICS_EXT_FUNC_CODE) {
                    facts->hasControlExtension = true;
                }
            }
            // Stays -1 when the first image has no control extension or one without transparency.
            facts->transparentIndex = control.TransparentColor;
        }
    }
    DGifCloseFile(gif, &error);
    return facts;
}

}  // namespace codec_test
