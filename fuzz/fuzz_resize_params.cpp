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
    InputReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t U32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t{Byte()} << (8 * i);
        return value;
    }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    const uint8_t* Rest() const { return m_data + m_pos; }
    size_t RestSize() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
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
    const uint32_t rawW = in.U32();
    const uint32_t rawH = in.U32();
    const unsigned newWidth = (rawW & 0x80000000u) ? rawW : rawW % 200;
    const unsigned newHeight = (rawH & 0x80000000u) ? rawH : rawH % 200;

    std::vector<uint8_t> src(size_t{width} * height * 3);
    const size_t copied = in.RestSize() < src.size() ? in.RestSize() : src.size();
    if (copied > 0) std::memcpy(src.data(), in.Rest(), copied);

    ImgHandle cropped =
        ImgCropResize(src.data(), width, height, left, top, right, bottom, newWidth, newHeight);
    if (cropped != nullptr) {
        if (ImgHandleSize(cropped) != size_t{newWidth} * newHeight * 3) __builtin_trap();
        ImgHandleFree(cropped);
    }

    const unsigned dstWidth = newWidth % 200;
    const unsigned dstHeight = newHeight % 200;
    std::vector<uint8_t> dst(size_t{dstWidth} * dstHeight * 3 + 1);
    ImgResizeAveraged(src.data(), width, height, dst.data(), dstWidth, dstHeight);
    ImgResize(src.data(), width, height, dst.data(), dstWidth, dstHeight);
    return 0;
}
