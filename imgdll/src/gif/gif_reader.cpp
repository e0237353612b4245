// ImgReadGif and ImgReadGifReduced: the first frame on its logical screen.
//
// Choices for unusual files:
// - the picture is the logical screen; pixels the frame does not cover are the background
//   colour, and the part of a frame outside the screen is cut off;
// - transparent pixels keep their palette colour, which is also the out colour, so the caller
//   can treat that colour as transparent;
// - a frame without any colour table (neither local nor global) uses a grey ramp (index i is
//   grey level i); indices past a colour table, the background index included, are black;
// - data that ends early or is malformed in the first frame, up to its last row on the screen,
//   rejects the file; what follows (the rest of the frame, later frames) is not read.
#include "gif/gif_reader.h"

#include "codec_io/row_reducer.h"
#include "codec_io/stream_reader.h"
#include "codec_io/with_progress.h"
#include "gif/gif_decode_glue.h"
#include "library_state.h"
#include "memory_handle.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace imgdll::gif {
namespace {

const GifColourTable& GreyRamp() {
    static const GifColourTable kRamp = [] {
        GifColourTable table;
        table.present = true;
        for (int i = 0; i < 256; ++i) {
            const auto level = static_cast<uint8_t>(i);
            table.entries[i] = {level, level, level};
        }
        return table;
    }();
    return kRamp;
}

ImgColorRef ColourRefOf(const GifColourTable& table, unsigned index) {
    const RgbColour colour = ColourAt(table.entries, index);
    return IMG_RGB(colour.r, colour.g, colour.b);
}

// The frame row stored at position `n` of the file: interlaced frames store every 8th row from
// 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
unsigned FrameRowAt(unsigned n, unsigned height, bool interlaced) {
    if (!interlaced) return n;
    static constexpr unsigned kStart[4] = {0, 4, 2, 1};
    static constexpr unsigned kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const unsigned rows =
            height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (n < rows) return kStart[pass] + n * kStep[pass];
        n -= rows;
    }
    return height;  // not reached for n < height
}

}  // namespace

ImgHandle ReadGifStream(std::FILE* stream, unsigned* width, unsigned* height, ImgColorRef* colour) {
    return ReadGifStreamReduced(stream, width, height, colour, UINT_MAX);
}

ImgHandle ReadGifStreamReduced(std::FILE* stream, unsigned* width, unsigned* height,
                               ImgColorRef* colour, unsigned minLongSide) {
    GifDecoder decoder;
    GifFirstImage image;
    if (const int code = decoder.Open(stream, image); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    // An interlaced frame may have to be decoded almost in full to reach its last visible row,
    // so its own size is bounded like a picture's.
    if (!PixelBytes(image.width, image.height, 1)) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    if (!PixelBytes(image.screenWidth, image.screenHeight)) {
        return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    }
    const unsigned visibleColumns =
        image.left < image.screenWidth ? std::min(image.width, image.screenWidth - image.left) : 0;
    // Decoding stops once every row that shows on the screen is in: a frame reaching far past
    // the screen costs no more than its visible part (interlaced rows may still come late).
    const unsigned visibleRows =
        image.top < image.screenHeight ? std::min(image.height, image.screenHeight - image.top) : 0;
    // Those rows must be in the file: an LZW code has at most 12 bits and stands for at most
    // 4096 pixels, so no byte of data holds more than 2731 pixels. A file too short for its
    // claim is refused before anything is allocated for it.
    constexpr uint64_t kMostPixelsPerByte = 2731;
    if (const auto left = BytesLeft(stream);
        left && uint64_t{image.width} * visibleRows > (*left + 16) * kMostPixelsPerByte) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_GIF);
    }

    const GifColourTable& global = image.globalColours.present ? image.globalColours : GreyRamp();
    const GifColourTable& colours = image.localColours.present ? image.localColours : global;
    const ImgColorRef background = ColourRefOf(global, image.backgroundIndex);
    const uint8_t fill[3] = {IMG_GET_R(background), IMG_GET_G(background), IMG_GET_B(background)};
    const unsigned factor = ReductionFactor(image.screenWidth, image.screenHeight, minLongSide);

    // The screen is set up once the first row has shown that data follows. A frame stored in
    // order goes to the screen row by row, background rows around it; an interlaced one is
    // drawn on the whole screen when read at full size, and summed block by block as its rows
    // come when reduced, so a reduced read never holds the screen.
    const bool byBlocks = image.interlaced && factor > 1;
    RowReducer screen;
    BlockSums blocks;
    std::unique_ptr<uint8_t[]> screenRow;  // one full screen row, for the block sums
    bool begun = false;
    unsigned screenRowsDone = 0;
    auto backgroundRow = [&](uint8_t* out) {
        for (unsigned x = 0; x < image.screenWidth; ++x) std::memcpy(out + size_t{x} * 3, fill, 3);
    };
    // Screen rows up to `end` that the frame does not cover (none while the screen is whole).
    auto backgroundRowsTo = [&](unsigned end) {
        for (; screenRowsDone < end; ++screenRowsDone) {
            backgroundRow(screen.Row(screenRowsDone));
            screen.Done(screenRowsDone);
        }
    };
    // Once only; IMG_ERR_NO_MEMORY when the screen cannot be held.
    auto beginScreen = [&]() -> int {
        if (begun) return IMG_ERR_NONE;
        if (byBlocks) {
            if (const int code = blocks.Begin(image.screenWidth, image.screenHeight, factor);
                code != IMG_ERR_NONE) {
                return code;
            }
            screenRow.reset(new (std::nothrow) uint8_t[size_t{image.screenWidth} * 3]);
            if (!screenRow) return IMG_ERR_NO_MEMORY;
            begun = true;
            return IMG_ERR_NONE;
        }
        if (const int code =
                screen.Begin(image.screenWidth, image.screenHeight, image.interlaced ? 1 : factor);
            code != IMG_ERR_NONE) {
            return code;
        }
        begun = true;
        if (image.interlaced) {
            for (unsigned y = 0; y < image.screenHeight; ++y) backgroundRow(screen.Row(y));
            screenRowsDone = image.screenHeight;
        }
        return IMG_ERR_NONE;
    };
    auto paint = [&](const uint8_t* indices, uint8_t* out) {
        if (visibleColumns == 0) return;  // the frame starts right of the screen
        PaletteToRgb(
            colours.entries, visibleColumns, [indices](size_t x) { return indices[x]; },
            out + size_t{image.left} * 3);
    };

    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[image.width]);
    if (!row) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    const int decoded = WithProgress(image.height, [&](ProgressTicker& ticker) -> int {
        unsigned visibleDone = 0;
        for (unsigned n = 0; n < image.height && visibleDone < visibleRows; ++n) {
            const unsigned frameRow = FrameRowAt(n, image.height, image.interlaced);
            if (const int code = decoder.ReadRow(row.get()); code != IMG_ERR_NONE) return code;
            if (const int code = beginScreen(); code != IMG_ERR_NONE) return code;
            if (frameRow < visibleRows) {
                const unsigned y = image.top + frameRow;
                if (byBlocks) {
                    backgroundRow(screenRow.get());
                    paint(row.get(), screenRow.get());
                    blocks.AddRow(y, screenRow.get());
                } else if (image.interlaced) {
                    paint(row.get(), screen.Row(y));
                } else {
                    backgroundRowsTo(y);
                    uint8_t* out = screen.Row(y);
                    backgroundRow(out);
                    paint(row.get(), out);
                    screen.Done(y);
                    screenRowsDone = y + 1;
                }
                ++visibleDone;
            }
            if (!ticker.Tick(n + 1)) return IMG_ERR_CANCELLED;
        }
        return IMG_ERR_NONE;
    });
    if (decoded != IMG_ERR_NONE) return FailNull<ImgMemory>(decoded);
    // Not begun yet when no row of the frame shows.
    if (const int code = beginScreen(); code != IMG_ERR_NONE) return FailNull<ImgMemory>(code);
    UniqueHandle pixels;
    if (byBlocks) {
        // Screen rows outside the frame's visible rows are background.
        backgroundRow(screenRow.get());
        for (unsigned y = 0; y < image.screenHeight; ++y) {
            if (y < image.top || y - image.top >= visibleRows) blocks.AddRow(y, screenRow.get());
        }
        pixels = blocks.Finish();
        if (!pixels) return nullptr;
    } else {
        backgroundRowsTo(image.screenHeight);
        pixels = screen.Release();
    }

    *colour = image.transparentIndex >= 0
                  ? ColourRefOf(colours, static_cast<unsigned>(image.transparentIndex))
                  : background;
    *width = image.screenWidth / factor;
    *height = image.screenHeight / factor;
    Succeed();
    return pixels.release();
}

}  // namespace imgdll::gif

extern "C" ImgHandle ImgReadGif(const char* file, unsigned* width, unsigned* height,
                                ImgColorRef* color) {
    return ImgReadGifReduced(file, width, height, color, UINT_MAX);
}

extern "C" ImgHandle ImgReadGifReduced(const char* file, unsigned* width, unsigned* height,
                                       ImgColorRef* color, unsigned minLongSide) {
    if (color == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    return imgdll::ReadFromFile(file, width, height, [&](std::FILE* stream) {
        return imgdll::gif::ReadGifStreamReduced(stream, width, height, color, minLongSide);
    });
}
