// ImgReadHeif and ImgReadHeifReduced: the file's bytes, the size checks and the reduction around
// the libheif glue. libheif decodes only whole pictures, so a reduced read decodes at full size
// and averages k x k blocks as the rows are converted, never holding a full RGB copy of its own.
#include "heif/heif_reader.h"

#include "codec_io/row_progress.h"
#include "codec_io/row_reducer.h"
#include "codec_io/stdio_file.h"
#include "heif/heif_decode_glue.h"
#include "library_state.h"
#include "memory_handle.h"

#include <climits>
#include <new>
#include <vector>

namespace imgdll::heif {
namespace {

// The most pixels a HEIF or AVIF file may claim for each byte it has. A flat 8192 x 8192 picture
// takes about 1 KB as AVIF (66,000 pixels a byte); four times that leaves room for larger coding
// blocks. A short file claiming more is refused before anything is decoded.
constexpr uint64_t kMostPixelsPerByte = uint64_t{1} << 18;

// Files above this size are not read: a picture within IMG_MAX_PIXELS takes far less, even
// losslessly coded at 16 bits with alpha.
constexpr uint64_t kMaxFileBytes = uint64_t{IMG_MAX_PIXELS} * 8;

// The rest of the stream, or an error code.
int ReadRest(std::FILE* stream, std::vector<uint8_t>& bytes) {
    const auto left = BytesLeft(stream);
    if (left && *left > kMaxFileBytes) return IMG_ERR_NO_MEMORY;
    try {
        bytes.resize(left ? static_cast<size_t>(*left) : 0);
        size_t size = 0;
        for (;;) {
            if (size == bytes.size()) {
                if (bytes.size() >= kMaxFileBytes) return IMG_ERR_NO_MEMORY;
                bytes.resize(bytes.size() + (size_t{1} << 16));
            }
            const size_t got = std::fread(bytes.data() + size, 1, bytes.size() - size, stream);
            size += got;
            if (got == 0) break;
        }
        if (std::ferror(stream)) return IMG_ERR_FILE_READ;
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NO_MEMORY;
    }
    return IMG_ERR_NONE;
}

int Decode(std::FILE* stream, unsigned minLongSide, RowReducer& rows,
           colour::SourceColours& colours) {
    std::vector<uint8_t> bytes;
    if (const int code = ReadRest(stream, bytes); code != IMG_ERR_NONE) return code;
    HeifDecoderPtr decoder;
    HeifHeader header;
    if (const int code = OpenHeif(bytes, decoder, header); code != IMG_ERR_NONE) return code;
    if (!PixelBytes(header.width, header.height)) return IMG_ERR_NO_MEMORY;
    if (uint64_t{header.width} * header.height > bytes.size() * kMostPixelsPerByte) {
        return IMG_ERR_FILE_READ;
    }
    ProgressTicker ticker(header.height);
    if (!ticker.Tick(0)) return IMG_ERR_CANCELLED;
    // Decoded before the picture is allocated: libheif allocates for the coded size, which a
    // damaged file can give smaller than its boxes claim, and the picture would wait meanwhile.
    if (const int code = DecodeHeifImage(*decoder); code != IMG_ERR_NONE) return code;
    const unsigned factor = ReductionFactor(header.width, header.height, minLongSide);
    if (const int code = rows.Begin(header.width, header.height, factor); code != IMG_ERR_NONE) {
        return code;
    }
    if (const int code = ConvertHeifRows(*decoder, rows, ProgressThrough(ticker));
        code != IMG_ERR_NONE) {
        return code;
    }
    if (!ticker.Finish()) return IMG_ERR_CANCELLED;
    colours = HeifSourceColours(*decoder);
    return IMG_ERR_NONE;
}

}  // namespace

ImgHandle ReadHeifStreamReduced(std::FILE* stream, unsigned* width, unsigned* height,
                                unsigned minLongSide) {
    RowReducer rows;
    colour::SourceColours colours;
    if (const int code = Decode(stream, minLongSide, rows, colours); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    // Converted once the decoder is gone, and only the picture handed out: a reduced read
    // converts k^2 times fewer pixels.
    UniqueHandle pixels = rows.Release();
    colour::ConvertToSrgb(HandleBytes(pixels), size_t{rows.width()} * rows.height(), colours);
    *width = rows.width();
    *height = rows.height();
    Succeed();
    return pixels.release();
}

}  // namespace imgdll::heif
