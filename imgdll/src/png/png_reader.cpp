// ImgReadPng and ImgReadPngReduced: size limit and progress over the libpng glue.
#include "png/png_reader.h"

#include "codec_io/row_reducer.h"
#include "codec_io/stream_reader.h"
#include "codec_io/with_progress.h"
#include "colour/embedded_profile.h"
#include "library_state.h"
#include "memory_handle.h"
#include "png/png_decode_glue.h"
#include "png/png_plain_rows.h"

#include <climits>
#include <span>

namespace imgdll::png {

ImgHandle ReadPngStream(std::FILE* stream, unsigned* width, unsigned* height) {
    return ReadPngStreamReduced(stream, width, height, UINT_MAX);
}

ImgHandle ReadPngStreamReduced(std::FILE* stream, unsigned* width, unsigned* height,
                               unsigned minLongSide) {
    return ReadPngStreamVia(stream, width, height, minLongSide, PngRowPath::kChosen);
}

ImgHandle ReadPngStreamVia(std::FILE* stream, unsigned* width, unsigned* height,
                           unsigned minLongSide, PngRowPath path) {
    PngDecoderPtr decoder = CreatePngDecoder(stream);
    if (!decoder) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    PngHeader header;
    if (const int code = ReadPngHeader(*decoder, header); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    // Deflate stands for at most 1032 bytes with one byte (258-byte matches in two bits): a file
    // too short for the picture it claims is refused before the picture is allocated.
    constexpr uint64_t kMostDeflateRatio = 1032;
    if (const auto left = BytesLeft(stream);
        left && header.imageDataBytes > (*left + 64) * kMostDeflateRatio) {
        return FailNull<ImgMemory>(IMG_ERR_FILE_READ);
    }
    // Adam7 passes spread every row over the whole picture: a reduced interlaced file is
    // summed block by block as its passes come, never held at full size.
    const unsigned factor = ReductionFactor(header.width, header.height, minLongSide);
    const bool byBlocks = header.interlaced && factor > 1;
    RowReducer rows;
    BlockSums blocks;
    if (byBlocks ? blocks.Begin(header.width, header.height, factor) != IMG_ERR_NONE
                 : rows.Begin(header.width, header.height, factor) != IMG_ERR_NONE) {
        return nullptr;
    }

    // Plain rows are inflated and unfiltered here, on two threads for large pictures; libpng's
    // row loop does both on one.
    const bool ownRows = header.plainRows && path != PngRowPath::kLibpng;
    PlainRowsOptions own;
    own.twoThreads = path == PngRowPath::kOwnTwoThreadsNarrowBands ||
                     (path == PngRowPath::kChosen && PlainRowsWorthAThread(header));
    own.bandRows = path == PngRowPath::kOwnTwoThreadsNarrowBands ? 3 : 0;
    if (const int code = WithProgress(
            header.progressRows,
            [&](ProgressTicker& ticker) -> int {
                if (ownRows)
                    return DecodePlainRows(stream, header, rows, ProgressThrough(ticker), own);
                return DecodePngPixels(*decoder, rows, ProgressThrough(ticker),
                                       byBlocks ? &blocks : nullptr);
            });
        code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    UniqueHandle pixels = byBlocks ? blocks.Finish() : rows.Release();
    if (!pixels) return nullptr;
    *width = header.width / factor;
    *height = header.height / factor;
    // Converted once, on the picture as reduced.
    colour::ConvertToSrgb(
        HandleBytes(pixels), size_t{*width} * *height,
        colour::EmbeddedColours({header.iccProfile, header.iccProfileSize}, header.grey ? 1 : 3));
    Succeed();
    return pixels.release();
}

}  // namespace imgdll::png

extern "C" ImgHandle ImgReadPng(const char* file, unsigned* width, unsigned* height) {
    return ImgReadPngReduced(file, width, height, UINT_MAX);
}

extern "C" ImgHandle ImgReadPngReduced(const char* file, unsigned* width, unsigned* height,
                                       unsigned minLongSide) {
    return imgdll::ReadFromFile(file, width, height, [&](std::FILE* stream) {
        return imgdll::png::ReadPngStreamReduced(stream, width, height, minLongSide);
    });
}
