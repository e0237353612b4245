// ImgReadWebp and ImgReadWebpReduced: size limits, the reduction factor, progress and the colour
// hand-over around the libwebp glue.
#include "webp/webp_reader.h"

#include "codec_io/file_bytes.h"
#include "codec_io/row_reducer.h"
#include "codec_io/with_progress.h"
#include "library_state.h"
#include "webp/webp_decode_glue.h"

#include <climits>

namespace imgdll::webp {

namespace {

// A RIFF file declares at most 2^32 - 1 bytes after its 8-byte header.
constexpr size_t kMaxWebpFileBytes = size_t{0xFFFFFFFF} + 8;

// A lossy key frame codes the prediction mode of every 16 x 16 macroblock with fixed
// probabilities, which costs more than 2 bits each, so a file needs at least one bit per
// macroblock: a file far too short for the size it claims is refused before anything is
// allocated for it. Lossless data has no such floor (a one-symbol code costs nothing).
bool LongEnoughForLossy(const WebpHeader& header, size_t fileBytes) {
    const uint64_t macroblocks =
        uint64_t{(header.width + 15) / 16} * uint64_t{(header.height + 15) / 16};
    return fileBytes >= macroblocks / 8;
}

void AddRow(void* context, unsigned y, const uint8_t* rgb) {
    static_cast<RowReducer*>(context)->Add(y, rgb);
}

}  // namespace

ImgHandle ReadWebpBytes(std::span<const uint8_t> file, unsigned* width, unsigned* height,
                        unsigned minLongSide) {
    WebpHeader header;
    if (const int code = ReadWebpHeader(file, header); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    // The animation decoder holds an R G B A canvas; a still picture with alpha one R G B A block
    // of the (reduced) picture beside it.
    if (!PixelBytes(header.width, header.height, header.animated ? 4 : 3)) {
        return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    }
    if (header.lossy && !LongEnoughForLossy(header, file.size())) {
        return FailNull<ImgMemory>(IMG_ERR_FILE_READ);
    }
    const unsigned factor = ReductionFactor(header.width, header.height, minLongSide);
    const unsigned out_width = header.width / factor;
    const unsigned outHeight = header.height / factor;

    RgbImage image;
    if (const int code = WithProgress(
            header.animated ? header.height : outHeight,
            [&](ProgressTicker& ticker) -> int {
                if (!header.animated) {
                    return DecodeWebpStill(file, header, out_width, outHeight, image,
                                           ProgressThrough(ticker));
                }
                // libwebp scales only still pictures: the first frame is reduced row by row
                // instead.
                RowReducer rows;
                if (const int begun = rows.Begin(header.width, header.height, factor);
                    begun != IMG_ERR_NONE) {
                    return begun;
                }
                if (const int decoded = DecodeWebpFirstFrame(file, header, AddRow, &rows);
                    decoded != IMG_ERR_NONE) {
                    return decoded;
                }
                image = {out_width, outHeight, rows.Release()};
                return IMG_ERR_NONE;
            });
        code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }

    colour::SourceColours colours;
    ReadWebpColours(file, colours);
    if (!colours.IsSrgb()) {
        colour::ConvertToSrgb(HandleBytes(image.pixels), size_t{out_width} * outHeight, colours);
    }
    *width = out_width;
    *height = outHeight;
    Succeed();
    return image.pixels.release();
}

}  // namespace imgdll::webp

extern "C" ImgHandle ImgReadWebp(const char* file, unsigned* width, unsigned* height) {
    return ImgReadWebpReduced(file, width, height, UINT_MAX);
}

extern "C" ImgHandle ImgReadWebpReduced(const char* file, unsigned* width, unsigned* height,
                                        unsigned minLongSide) {
    using namespace imgdll;
    if (file == nullptr || width == nullptr || height == nullptr) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    FileBytes bytes;
    if (const int code = ReadFileBytes(file, webp::kMaxWebpFileBytes, bytes);
        code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    ImgHandle picture = webp::ReadWebpBytes(bytes, width, height, minLongSide);
    // The file was shortened while it was decoded: what came out is not the file's picture.
    if (bytes.CutShort()) {
        ImgHandleFree(picture);
        return FailNull<ImgMemory>(IMG_ERR_FILE_READ);
    }
    return picture;
}
