// Benchmark driver for the HEIF/AVIF codecs of the imaging library.
//
//   heif_bench_op thumb FILE SIZE OUT.jpg   read a HEIC/AVIF reduced for SIZE, scale the long side
//                                           to SIZE (area averaging), write JPEG quality 85: what
//                                           vipsthumbnail FILE -s SIZE does
//   heif_bench_op avif FILE.png OUT.avif QUALITY [REPEATS]
//                                           read a PNG, write it as AVIF; prints the median
//                                           ImgWriteAvif time in ms
#include "imaging_library.h"
#include "imaging_library_handle.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int Fail(const char* what) {
    const int code = ImgGetLastError();
    std::fprintf(stderr, "heif_bench_op: %s failed: %s (code %d)\n", what, ImgErrorText(code),
                 code);
    return 1;
}

int Thumbnail(const char* file, unsigned size, const char* out) {
    unsigned w = 0, h = 0;
    const imgdll::OwnedHandle handle(ImgReadHeifReduced(file, &w, &h, size));
    if (!handle) return Fail("ImgReadHeifReduced");
    const imgdll::HandleLock pixels = handle.Lock();
    const double scale = double(size) / std::max(w, h);
    const unsigned tw = std::max(1U, static_cast<unsigned>(std::lround(w * scale)));
    const unsigned th = std::max(1U, static_cast<unsigned>(std::lround(h * scale)));
    std::vector<uint8_t> thumb(size_t{tw} * th * 3);
    if (!ImgResizeAveraged(pixels.data(), w, h, thumb.data(), tw, th)) {
        return Fail("ImgResizeAveraged");
    }
    if (!ImgWriteJpeg(out, thumb.data(), tw, th, 85, 1, 0)) return Fail("ImgWriteJpeg");
    return 0;
}

int WriteAvif(const char* file, const char* out, int quality, int repeats) {
    unsigned w = 0, h = 0;
    const imgdll::OwnedHandle handle(ImgReadPng(file, &w, &h));
    if (!handle) return Fail("ImgReadPng");
    const imgdll::HandleLock pixels = handle.Lock();
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!ImgWriteAvif(out, pixels.data(), w, h, quality, nullptr)) return Fail("ImgWriteAvif");
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    std::printf("ImgWriteAvif %ux%u quality %d: %.0f ms (median of %d)\n", w, h, quality,
                times[times.size() / 2], repeats);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "thumb") == 0) {
        return Thumbnail(argv[2], static_cast<unsigned>(std::atoi(argv[3])), argv[4]);
    }
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "avif") == 0) {
        return WriteAvif(argv[2], argv[3], std::atoi(argv[4]),
                         argc == 6 ? std::max(1, std::atoi(argv[5])) : 5);
    }
    std::fprintf(stderr,
                 "usage: heif_bench_op thumb FILE SIZE OUT.jpg\n"
                 "       heif_bench_op avif FILE.png OUT.avif QUALITY [REPEATS]\n");
    return 2;
}
