// ImgReadJpeg: the format's choices (size limit, EXIF orientation, progress) over the glue.
#include "jpeg/jpeg_reader.h"

#include "codec_io/stream_reader.h"
#include "codec_io/with_progress.h"
#include "colour/cmyk_conversion.h"
#include "colour/concurrent_conversion.h"
#include "colour/embedded_profile.h"
#include "jpeg/exif_orientation.h"
#include "jpeg/jpeg_decode_glue.h"
#include "library_state.h"
#include "memory_handle.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <span>

namespace imgdll::jpeg {

// Works in 64 bits, since a side times 7 may not fit in 32. For 4000 x 3000 and minLongSide 1000,
// m = 1 gives a long side of 500, too short, and m = 2 gives 1000 x 750, so the result is 2. An
// odd side is whole at no m below 8 and so forces full size.
unsigned JpegScaleEighths(unsigned width, unsigned height, unsigned minLongSide) {
    const uint64_t longSide = std::max(width, height);
    for (unsigned m = 1; m < 8; ++m) {
        const bool whole = uint64_t{width} * m % 8 == 0 && uint64_t{height} * m % 8 == 0;
        if (whole && longSide * m / 8 >= minLongSide) return m;
    }
    return 8;
}

ImgHandle ReadJpegStream(std::FILE* stream, unsigned* width, unsigned* height) {
    // No long side times m/8 with m below 8 reaches UINT_MAX, so JpegScaleEighths answers 8.
    return ReadJpegStreamReduced(stream, width, height, UINT_MAX);
}

// The outputs *width and *height are written only on success. The order matters: the header is
// checked and the budget set before libjpeg starts, and the picture is allocated only once it has
// started.
ImgHandle ReadJpegStreamReduced(std::FILE* stream, unsigned* width, unsigned* height,
                                unsigned minLongSide) {
    // Must live until the orientation is read at the end: the EXIF and ICC pointers in the header
    // refer to memory it owns.
    JpegDecoderPtr decoder = CreateJpegDecoder(stream);
    if (!decoder) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    JpegHeader header;
    if (const int code = ReadJpegHeader(*decoder, header); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    // Checked before libjpeg allocates anything for the picture.
    if (header.width == 0 || header.height == 0) return FailNull<ImgMemory>(IMG_ERR_BAD_JPEG);
    // A reduced read accepts exactly the pictures a full one does.
    if (!PixelBytes(header.width, header.height)) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    // A file too short to hold the picture it claims is refused before the picture is
    // allocated: libjpeg would otherwise fill every missing row, at full cost in memory and time.
    const auto left = BytesLeft(stream);
    // libjpeg reads ahead, so the stream's position is past data it has not used yet; the buffered
    // bytes are added back. When the remaining length is unknown this is 0, which skips the check
    // below and leaves SetJpegBudget at its minimum of 16 scans and 160 MB.
    const uint64_t dataBytes = left ? *left + header.bufferedBytes : 0;
    // A grey 1600 x 1600 picture has 200 x 200 = 40000 blocks and so needs at least 5000 bytes
    // when Huffman coded.
    if (left && dataBytes < header.leastCodedBytes) return FailNull<ImgMemory>(IMG_ERR_BAD_JPEG);
    SetJpegBudget(*decoder, header, dataBytes);
    const unsigned eighths = JpegScaleEighths(header.width, header.height, minLongSide);
    // Both divisions are exact, as JpegScaleEighths picks only whole results; StartDecoding checks
    // that libjpeg arrives at the same size.
    const auto decodedWidth = static_cast<unsigned>(uint64_t{header.width} * eighths / 8);
    const auto decodedHeight = static_cast<unsigned>(uint64_t{header.height} * eighths / 8);
    if (const int code = StartJpegDecoding(*decoder, eighths); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    UniqueHandle pixels = NewRgbHandle(decodedWidth, decodedHeight);
    if (!pixels) return nullptr;

    const std::span<const uint8_t> profile(header.iccProfile, header.iccProfileSize);
    // Built only for CMYK and YCCK; otherwise the decoder is given null, which it refuses for
    // those two.
    std::optional<colour::CmykConverter> cmyk;
    if (header.cmyk) cmyk.emplace(profile, header.invertedCmyk);

    // Colour pictures are converted to sRGB by a second thread as their rows are decoded;
    // CMYK goes through its profile row by row in the decoder.
    colour::ConcurrentConversion conversion(
        HandleBytes(pixels), decodedWidth, decodedHeight,
        header.cmyk ? colour::SourceColours{}
                    : colour::EmbeddedColours(profile, header.components == 1 ? 1 : 3));
    if (const int code = WithProgress(
            decodedHeight,
            [&](ProgressTicker& ticker) -> int {
                // RowProgress carries a plain function and one context pointer, so the two
                // receivers of each report are bundled here.
                struct Followers {
                    ProgressTicker& ticker;
                    colour::ConcurrentConversion& conversion;
                } followers{ticker, conversion};
                const RowProgress progress{[](void* context, unsigned rows) {
                                               auto* to = static_cast<Followers*>(context);
                                               // `rows` is the total decoded so far, not the size
                                               // of the last band. The conversion hears of it
                                               // first; a false from the ticker then ends decoding
                                               // with IMG_ERR_CANCELLED.
                                               to->conversion.RowsDone(rows);
                                               return to->ticker.Tick(rows);
                                           },
                                           &followers};
                if (const int decoded = DecodeJpegPixels(*decoder, HandleBytes(pixels), progress,
                                                         eighths, cmyk ? &*cmyk : nullptr);
                    decoded != IMG_ERR_NONE) {
                    return decoded;
                }
                // Comes before OrientPixels, which moves pixels about and needs them in their
                // final colours.
                conversion.Finish();
                return IMG_ERR_NONE;
            });
        code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }

    unsigned outWidth = decodedWidth, outHeight = decodedHeight;
    const int orientation = ReadExifOrientation(header.exif, header.exifSize);
    if (orientation != 1) {
        // Source and result exist side by side during the turn, so peak memory is two pictures. A
        // quarter turn makes 600 x 400 into 400 x 600, which is why the returned size comes from
        // outWidth and outHeight.
        pixels = OrientPixels(HandleBytes(pixels), decodedWidth, decodedHeight, orientation,
                              outWidth, outHeight);
        if (!pixels) return nullptr;
    }
    *width = outWidth;
    *height = outHeight;
    Succeed();
    return pixels.release();
}

}  // namespace imgdll::jpeg

extern "C" ImgHandle ImgReadJpeg(const char* file, unsigned* width, unsigned* height) {
    return ImgReadJpegReduced(file, width, height, UINT_MAX);
}

extern "C" ImgHandle ImgReadJpegReduced(const char* file, unsigned* width, unsigned* height,
                                        unsigned minLongSide) {
    return imgdll::ReadFromFile(file, width, height, [&](std::FILE* stream) {
        return imgdll::jpeg::ReadJpegStreamReduced(stream, width, height, minLongSide);
    });
}
