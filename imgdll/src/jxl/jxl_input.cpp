#include "jxl/jxl_input.h"

#include "imaging_library.h"

#include <algorithm>
#include <cstring>

namespace imgdll::jxl {

int StreamInput::Feed() {
    if (held_ > 0) {
        const size_t unconsumed = std::min(JxlDecoderReleaseInput(decoder_), held_);
        std::memmove(buffer_.data(), buffer_.data() + held_ - unconsumed, unconsumed);
        held_ = unconsumed;
    }
    if (ended_) return IMG_ERR_FILE_READ;
    // A decoder that consumed nothing needs a longer run of bytes: the chunk grows with them.
    const size_t chunk = std::max(kFirstChunk << std::min(feeds_++, kChunkDoublings), held_);
    if (held_ + chunk > kMostHeld) return IMG_ERR_NO_MEMORY;
    if (buffer_.size() < held_ + chunk) buffer_.resize(held_ + chunk);
    const size_t got = std::fread(buffer_.data() + held_, 1, chunk, stream_);
    if (got < chunk) {
        if (std::ferror(stream_) != 0) return IMG_ERR_FILE_READ;
        ended_ = true;
    }
    if (got == 0 && held_ == 0) return IMG_ERR_FILE_READ;
    held_ += got;
    read_ += got;
    if (JxlDecoderSetInput(decoder_, buffer_.data(), held_) != JXL_DEC_SUCCESS) {
        return IMG_ERR_FILE_READ;
    }
    if (ended_) JxlDecoderCloseInput(decoder_);
    return IMG_ERR_NONE;
}

}  // namespace imgdll::jxl
