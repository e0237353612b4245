// Small pictures and helpers shared by the pixel-operation tests.
#pragma once

#include "imaging_library.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace ops_test {

using Rgb = std::array<uint8_t, 3>;

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> bytes;

    Picture() = default;
    Picture(unsigned w, unsigned h, uint8_t value = 0)
        : width(w), height(h), bytes(size_t{w} * h * 3, value) {}

    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }
    Rgb At(unsigned x, unsigned y) const {
        const size_t i = (size_t{y} * width + x) * 3;
        return {bytes[i], bytes[i + 1], bytes[i + 2]};
    }
    void Set(unsigned x, unsigned y, Rgb c) {
        const size_t i = (size_t{y} * width + x) * 3;
        bytes[i] = c[0];
        bytes[i + 1] = c[1];
        bytes[i + 2] = c[2];
    }
};

// Every channel of every pixel uniformly random: the worst case for filters.
inline Picture Noise(unsigned w, unsigned h, unsigned seed = 1) {
    Picture p(w, h);
    std::mt19937 random(seed);
    for (auto& b : p.bytes) b = static_cast<uint8_t>(random() & 0xFF);
    return p;
}

// A smooth photo-like picture: gradients with a little noise and a few hard edges.
inline Picture PhotoLike(unsigned w, unsigned h, unsigned seed = 1) {
    Picture p(w, h);
    std::mt19937 random(seed);
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            const int noise = int(random() % 9) - 4;
            const int edge = ((x / 7 + y / 5) % 3 == 0) ? 60 : 0;
            auto ch = [&](int base) {
                return static_cast<uint8_t>(std::clamp(base + edge + noise, 0, 255));
            };
            p.Set(x, y, {ch(int(x * 150 / w) + 20), ch(int(y * 150 / h) + 30), ch(100)});
        }
    }
    return p;
}

inline long SumAbsDifference(const Picture& a, const Picture& b) {
    long sum = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i) sum += std::abs(int(a.bytes[i]) - int(b.bytes[i]));
    return sum;
}

// Restores "no callback" however a test ends.
struct ProgressCallbackGuard {
    explicit ProgressCallbackGuard(ImgProgressCallback callback) {
        ImgSetProgressCallback(callback);
    }
    ~ProgressCallbackGuard() { ImgSetProgressCallback(nullptr); }
};

}  // namespace ops_test
