// ImgReadJxl and ImgReadJxlReduced: libjxl's events in order (basic information, colour encoding,
// pixels), with the size limits, the memory budget, the reduction and the colour hand-over.
#include "jxl/jxl_reader.h"

#include "codec_io/row_reducer.h"
#include "codec_io/stream_reader.h"
#include "codec_io/with_progress.h"
#include "colour/source_colours.h"
#include "deferred/deferred_entries.h"
#include "jxl/jxl_input.h"
#include "jxl/jxl_memory_budget.h"
#include "jxl/jxl_rows.h"
#include "library_state.h"

#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/resizable_parallel_runner.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <thread>

namespace imgdll::jxl {

namespace {

// What libjxl may allocate through its memory manager before the picture's size is known, and
// on top of the planes of a known picture. libjxl 0.7 takes its image planes from the C heap, not
// from the manager, so the planes themselves are bounded by the size checks below.
constexpr size_t kBaseBudget = size_t{64} << 20;
// Bytes per pixel and channel of libjxl's float planes, and a reserve for its group buffers.
constexpr uint64_t kPlaneBytes = 4;
constexpr uint64_t kPlaneReserve = 2;
// An ICC profile longer than this is not a profile anyone made.
constexpr size_t kMostIccBytes = size_t{16} << 20;

struct DecoderDeleter {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
struct RunnerDeleter {
    void operator()(void* runner) const { JxlResizableParallelRunnerDestroy(runner); }
};

bool IsSrgb(const JxlColorEncoding& encoding) {
    return (encoding.color_space == JXL_COLOR_SPACE_RGB ||
            encoding.color_space == JXL_COLOR_SPACE_GRAY) &&
           encoding.white_point == JXL_WHITE_POINT_D65 &&
           (encoding.color_space == JXL_COLOR_SPACE_GRAY ||
            encoding.primaries == JXL_PRIMARIES_SRGB) &&
           encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The colours of the pixels libjxl will hand out. Pictures coded in XYB are converted by libjxl
// itself to sRGB, exactly; the others come in the colours they were coded in, described by an
// ICC profile libjxl makes from the file's colour encoding (or the file's own profile).
int ChooseColours(JxlDecoder* decoder, const JxlBasicInfo& info, colour::SourceColours& colours) {
    if (!info.uses_original_profile) {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, info.num_color_channels == 1 ? JXL_TRUE : JXL_FALSE);
        if (JxlDecoderSetPreferredColorProfile(decoder, &srgb) == JXL_DEC_SUCCESS) {
            return IMG_ERR_NONE;
        }
    }
    JxlColorEncoding encoding;
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                           &encoding) == JXL_DEC_SUCCESS &&
        IsSrgb(encoding)) {
        return IMG_ERR_NONE;
    }
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0 || size > kMostIccBytes) {
        return IMG_ERR_NONE;  // no usable description: taken as sRGB
    }
    colours.iccProfile.resize(size);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                       colours.iccProfile.data(), size) != JXL_DEC_SUCCESS) {
        colours.iccProfile.clear();
    }
    return IMG_ERR_NONE;
}

void PutStripe(void* rows, size_t x, size_t y, size_t count, const void* pixels) {
    static_cast<PictureRows*>(rows)->Put(x, y, count, static_cast<const uint8_t*>(pixels));
}

// The whole decoding; returns an IMG_ERR_ code and, on success, the picture in `rows`.
class JxlRead {
public:
    JxlRead(std::FILE* stream, unsigned minLongSide)
        : m_stream(stream), m_minLongSide(minLongSide), m_budget(kBaseBudget) {}

    int Run(UniqueHandle& pixels, unsigned& outWidth, unsigned& outHeight);

private:
    int OnBasicInfo();
    int OnOutputNeeded();
    // Feeds the file to the decoder until the picture is in, reporting the KiB read of `kib`.
    int Decode(StreamInput& input, uint64_t kib, ProgressTicker& ticker);
    // The picture as decoded so far, reduced and in sRGB.
    int TakePicture(UniqueHandle& pixels, unsigned& outWidth, unsigned& outHeight);

    std::FILE* m_stream;
    unsigned m_minLongSide;
    MemoryBudget m_budget;
    // The budget and the runner outlive the decoder that uses them.
    std::unique_ptr<void, RunnerDeleter> m_runner;
    std::unique_ptr<JxlDecoder, DecoderDeleter> m_decoder;
    JxlBasicInfo m_info{};
    unsigned m_factor = 1;
    PictureRows m_rows;
    bool m_rowsAsked = false;  // the pixels were asked for, so every one of them arrives
    colour::SourceColours m_colours;
};

int JxlRead::OnBasicInfo() {
    if (JxlDecoderGetBasicInfo(m_decoder.get(), &m_info) != JXL_DEC_SUCCESS) {
        return IMG_ERR_FILE_READ;
    }
    // The size is that of the picture as shown (the orientation applied).
    if (!PixelBytes(m_info.xsize, m_info.ysize)) return IMG_ERR_NO_MEMORY;
    // libjxl holds a float plane per channel: count each four channels as a picture of their own
    // against the pixel cap, so extra channels cannot multiply the memory a picture takes.
    const uint64_t channels = uint64_t{m_info.num_color_channels} + m_info.num_extra_channels;
    const uint64_t stackedHeight = uint64_t{m_info.ysize} * ((channels + 3) / 4);
    if (stackedHeight > UINT_MAX ||
        !PixelBytes(m_info.xsize, static_cast<unsigned>(stackedHeight))) {
        return IMG_ERR_NO_MEMORY;
    }
    const uint64_t pixels = uint64_t{m_info.xsize} * m_info.ysize;
    m_budget.SetLimit(kBaseBudget +
                      static_cast<size_t>(pixels * channels * kPlaneBytes * kPlaneReserve));

    m_factor = ReductionFactor(m_info.xsize, m_info.ysize, m_minLongSide);
    if (m_rows.Begin(m_info.xsize, m_info.ysize, m_factor, m_info.alpha_bits != 0) !=
        IMG_ERR_NONE) {
        return IMG_ERR_NO_MEMORY;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    JxlResizableParallelRunnerSetThreads(
        m_runner.get(), std::min<size_t>(cores, JxlResizableParallelRunnerSuggestThreads(
                                                    m_info.xsize, m_info.ysize)));
    return IMG_ERR_NONE;
}

int JxlRead::OnOutputNeeded() {
    const JxlPixelFormat format = {m_info.alpha_bits != 0 ? 4u : 3u, JXL_TYPE_UINT8,
                                   JXL_NATIVE_ENDIAN, 0};
    if (JxlDecoderSetImageOutCallback(m_decoder.get(), &format, PutStripe, &m_rows) !=
        JXL_DEC_SUCCESS) {
        return IMG_ERR_FILE_READ;
    }
    m_rowsAsked = true;
    return IMG_ERR_NONE;
}

int JxlRead::TakePicture(UniqueHandle& pixels, unsigned& outWidth, unsigned& outHeight) {
    pixels = m_rows.Finish();
    if (!pixels) return IMG_ERR_FILE_READ;
    outWidth = m_info.xsize / m_factor;
    outHeight = m_info.ysize / m_factor;
    if (!m_colours.IsSrgb()) {
        colour::ConvertToSrgb(HandleBytes(pixels), size_t{outWidth} * outHeight, m_colours);
    }
    return IMG_ERR_NONE;
}

int JxlRead::Run(UniqueHandle& pixels, unsigned& outWidth, unsigned& outHeight) {
    m_decoder.reset(JxlDecoderCreate(m_budget.manager()));
    m_runner.reset(JxlResizableParallelRunnerCreate(nullptr));
    if (!m_decoder || !m_runner) return IMG_ERR_NO_MEMORY;
    if (JxlDecoderSubscribeEvents(m_decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                                       JXL_DEC_FRAME_PROGRESSION |
                                                       JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetParallelRunner(m_decoder.get(), JxlResizableParallelRunner, m_runner.get()) !=
            JXL_DEC_SUCCESS) {
        return IMG_ERR_INTERNAL;
    }
    // Progress follows the bytes of the file read so far.
    const auto fileBytes = BytesLeft(m_stream);
    const uint64_t kib = std::max<uint64_t>(1, fileBytes.value_or(0) / 1024);
    StreamInput input(m_stream, m_decoder.get());
    if (const int code =
            WithProgress(static_cast<unsigned>(std::min<uint64_t>(kib, UINT_MAX)),
                         [&](ProgressTicker& ticker) { return Decode(input, kib, ticker); });
        code != IMG_ERR_NONE) {
        return code;
    }
    return TakePicture(pixels, outWidth, outHeight);
}

int JxlRead::Decode(StreamInput& input, uint64_t kib, ProgressTicker& ticker) {
    for (;;) {
        int code = IMG_ERR_NONE;
        switch (JxlDecoderProcessInput(m_decoder.get())) {
            case JXL_DEC_NEED_MORE_INPUT:
                code = input.Feed();
                if (code == IMG_ERR_NONE && !ticker.Tick(static_cast<unsigned>(std::min<uint64_t>(
                                                input.bytes_read() / 1024, kib)))) {
                    code = IMG_ERR_CANCELLED;
                }
                break;
            case JXL_DEC_BASIC_INFO: code = OnBasicInfo(); break;
            case JXL_DEC_COLOR_ENCODING:
                code = ChooseColours(m_decoder.get(), m_info, m_colours);
                break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: code = OnOutputNeeded(); break;
            case JXL_DEC_FRAME_PROGRESSION:
                // The eighth-size (DC) picture is ready. A read reduced by eight or more needs
                // nothing finer, as a JPEG read at 1/8 takes only its DC: the rest of the file
                // is not decoded. When the flush leaves pixels out, decoding goes on.
                if (m_rowsAsked &&
                    m_factor >= JxlDecoderGetIntendedDownsamplingRatio(m_decoder.get()) &&
                    JxlDecoderFlushImage(m_decoder.get()) == JXL_DEC_SUCCESS) {
                    if (m_rows.Complete()) return IMG_ERR_NONE;
                    m_rows.Restart();
                }
                break;
            case JXL_DEC_FULL_IMAGE:
                // The first frame is the picture (an animation's first frame, on its canvas).
                if (!m_rowsAsked) return IMG_ERR_FILE_READ;
                return IMG_ERR_NONE;
            case JXL_DEC_SUCCESS:  // the file ended without a frame to show
            case JXL_DEC_ERROR:
            default: return m_budget.refused() ? IMG_ERR_NO_MEMORY : IMG_ERR_FILE_READ;
        }
        if (code != IMG_ERR_NONE) return code;
    }
}

}  // namespace

ImgHandle ReadJxlStream(std::FILE* stream, unsigned* width, unsigned* height,
                        unsigned minLongSide) {
    JxlRead read(stream, minLongSide);
    UniqueHandle pixels;
    unsigned outWidth = 0, outHeight = 0;
    if (const int code = read.Run(pixels, outWidth, outHeight); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    *width = outWidth;
    *height = outHeight;
    Succeed();
    return pixels.release();
}

}  // namespace imgdll::jxl

extern "C" ImgHandle imgdll_read_jxl(const char* file, unsigned* width, unsigned* height) {
    return imgdll_read_jxl_reduced(file, width, height, UINT_MAX);
}

extern "C" ImgHandle imgdll_read_jxl_reduced(const char* file, unsigned* width, unsigned* height,
                                             unsigned minLongSide) {
    return imgdll::ReadFromFile(file, width, height, [&](std::FILE* stream) {
        return imgdll::jxl::ReadJxlStream(stream, width, height, minLongSide);
    });
}
