// Fuzzes the parameters of ImgCropResize and ImgResizeAveraged/ImgResize on a small picture
// whose pixels also come from the input: rectangles outside, inverted or huge, odd sizes.
#include "imaging_library.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Reads little-endian integers from the front of the input; zero once it runs out.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t U32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t{Byte()} << (8 * i);
        return value;
    }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    const uint8_t* Rest() const { return data_ + pos_; }
    size_t RestSize() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const unsigned width = 1 + in.Byte() % 64;
    const unsigned height = 1 + in.Byte() % 64;
    const int left = static_cast<int>(in.U32());
    const int top = static_cast<int>(in.U32());
    const int right = static_cast<int>(in.U32());
    const int bottom = static_cast<int>(in.U32());
    // Output sizes mostly small, sometimes huge so the size checks are exercised.
    const uint32_t raw_w = in.U32();
    const uint32_t raw_h = in.U32();
    const unsigned new_width = (raw_w & 0x80000000u) ? raw_w : raw_w % 200;
    const unsigned new_height = (raw_h & 0x80000000u) ? raw_h : raw_h % 200;

    std::vector<uint8_t> src(size_t{width} * height * 3);
    const size_t copied = in.RestSize() < src.size() ? in.RestSize() : src.size();
    if (copied > 0) std::memcpy(src.data(), in.Rest(), copied);

    ImgHandle cropped =
        ImgCropResize(src.data(), width, height, left, top, right, bottom, new_width, new_height);
    if (cropped != nullptr) {
        if (ImgHandleSize(cropped) != size_t{new_width} * new_height * 3) __builtin_trap();
        ImgHandleFree(cropped);
    }

    const unsigned dst_width = new_width % 200;
    const unsigned dst_height = new_height % 200;
    std::vector<uint8_t> dst(size_t{dst_width} * dst_height * 3 + 1);
    ImgResizeAveraged(src.data(), width, height, dst.data(), dst_width, dst_height);
    ImgResize(src.data(), width, height, dst.data(), dst_width, dst_height);
    return 0;
}
