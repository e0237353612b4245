// Benchmark driver for the imaging library.
//
//   imgdll_bench_op decode FILE.jpg            read the JPEG once (for whole-command timing)
//   imgdll_bench_op encode FILE.bmp OUT.jpg    read a 24-bit BMP, write it as JPEG quality 90
//   imgdll_bench_op ops FILE.jpg [REPEATS]     time decode, averaging reduction to 256 px,
//                                              sharpen 100, smooth 100 and encode in-process;
//                                              prints "name median_ms" lines
//   imgdll_bench_op png8 FILE.jpg OUT.png      read the JPEG, quantise it to 256 colours with
//                                              dithering and write the 8-bit PNG (a whole
//                                              8-bit save); prints the phases' times to stderr
//   imgdll_bench_op png24 FILE.jpg OUT.png     read the JPEG and write it as a 24-bit PNG; prints
//                                              the write's time to stderr
#include "imaging_library.h"
#include "imaging_library_handle.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Picture {
    std::vector<uint8_t> rgb;
    unsigned width = 0;
    unsigned height = 0;
};

bool TakeHandle(ImgHandle handle, unsigned width, unsigned height, Picture& picture) {
    const imgdll::OwnedHandle owned(handle);
    const imgdll::HandleLock pixels = owned.Lock();
    const size_t bytes = size_t{width} * height * 3;
    if (!pixels || pixels.size() < bytes) return false;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(pixels.data(), pixels.data() + bytes);
    return true;
}

int Fail(const char* what) {
    const int code = ImgGetLastError();
    std::fprintf(stderr, "imgdll_bench_op: %s failed: %s (code %d)\n", what, ImgErrorText(code),
                 code);
    return 1;
}

// Median wall-clock time of `repeats` runs; also prints the median CPU time of all threads to
// stderr, which shows how much of the machine an operation takes when others are busy.
double MedianMs(int repeats, const std::function<bool()>& run) {
    std::vector<double> times, cpuTimes;
    for (int i = 0; i < repeats; ++i) {
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        if (!run()) return -1.0;
        const auto end = std::chrono::steady_clock::now();
        cpuTimes.push_back(1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    std::fprintf(stderr, "  (cpu %.2f ms)\n", cpuTimes[cpuTimes.size() / 2]);
    return times[times.size() / 2];
}

int TimeOperations(const char* file, int repeats, const char* scratchJpeg) {
    Picture picture;
    const double decodeMs = MedianMs(repeats, [&] {
        unsigned w = 0, h = 0;
        ImgHandle handle = ImgReadJpeg(file, &w, &h);
        return TakeHandle(handle, w, h, picture);
    });
    if (decodeMs < 0) return Fail("ImgReadJpeg");
    const unsigned w = picture.width, h = picture.height;
    const unsigned longSide = std::max(w, h);
    const unsigned rw = std::max(1u, unsigned(uint64_t{w} * 256 / longSide));
    const unsigned rh = std::max(1u, unsigned(uint64_t{h} * 256 / longSide));
    std::vector<uint8_t> reduced(size_t{rw} * rh * 3);
    std::vector<uint8_t> filtered(picture.rgb.size());

    std::printf("picture %ux%u\n", w, h);
    std::printf("decode %.2f\n", decodeMs);
    const double reduceMs = MedianMs(repeats, [&] {
        return ImgResizeAveraged(picture.rgb.data(), w, h, reduced.data(), rw, rh) != 0;
    });
    if (reduceMs < 0) return Fail("ImgResizeAveraged");
    std::printf("reduce256 %.2f\n", reduceMs);
    const double sharpenMs = MedianMs(
        repeats, [&] { return ImgSharpen(picture.rgb.data(), filtered.data(), w, h, 100) != 0; });
    if (sharpenMs < 0) return Fail("ImgSharpen");
    std::printf("sharpen %.2f\n", sharpenMs);
    const double smoothMs = MedianMs(
        repeats, [&] { return ImgSmooth(picture.rgb.data(), filtered.data(), w, h, 100) != 0; });
    if (smoothMs < 0) return Fail("ImgSmooth");
    std::printf("smooth %.2f\n", smoothMs);
    const double encodeMs = MedianMs(repeats, [&] {
        return ImgWriteJpeg(scratchJpeg, picture.rgb.data(), w, h, 90, 1, 0) != 0;
    });
    if (encodeMs < 0) return Fail("ImgWriteJpeg");
    std::printf("encode %.2f\n", encodeMs);
    // Last: the turns leave the picture scrambled for the steps above.
    const double rotateMs =
        MedianMs(repeats, [&] { return ImgRotate(picture.rgb.data(), w, h, 0) != 0; });
    if (rotateMs < 0) return Fail("ImgRotate");
    std::printf("rotate %.2f\n", rotateMs);
    const double sameSizeMs = MedianMs(
        repeats, [&] { return ImgResize(picture.rgb.data(), w, h, filtered.data(), w, h) != 0; });
    if (sameSizeMs < 0) return Fail("ImgResize");
    std::printf("resize-same-size %.2f\n", sameSizeMs);
    return 0;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

int WritePng8(const char* file, const char* out) {
    auto start = std::chrono::steady_clock::now();
    unsigned w = 0, h = 0;
    const imgdll::OwnedHandle handle(ImgReadJpeg(file, &w, &h));
    const imgdll::HandleLock rgb = handle.Lock();
    if (!rgb) return Fail("ImgReadJpeg");
    std::fprintf(stderr, "decode %.0f ms\n", MsSince(start));
    start = std::chrono::steady_clock::now();
    std::vector<uint8_t> indices(size_t{w} * h);
    std::vector<ImgPaletteEntry> palette(IMG_PALETTE_ENTRIES);
    if (!ImgQuantize(rgb.data(), indices.data(), w, h, 256, palette.data()))
        return Fail("ImgQuantize");
    std::fprintf(stderr, "quantize %.0f ms\n", MsSince(start));
    start = std::chrono::steady_clock::now();
    if (!ImgWritePng8(out, indices.data(), w, h, 256, palette.data(), 0, 0))
        return Fail("ImgWritePng8");
    std::fprintf(stderr, "write %.0f ms\n", MsSince(start));
    return 0;
}

int WritePng24(const char* file, const char* out) {
    unsigned w = 0, h = 0;
    const imgdll::OwnedHandle handle(ImgReadJpeg(file, &w, &h));
    const imgdll::HandleLock rgb = handle.Lock();
    if (!rgb) return Fail("ImgReadJpeg");
    const auto start = std::chrono::steady_clock::now();
    if (!ImgWritePng24(out, rgb.data(), w, h, 0, 0)) return Fail("ImgWritePng24");
    std::fprintf(stderr, "write %.0f ms\n", MsSince(start));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "decode") == 0) {
        unsigned w = 0, h = 0;
        const imgdll::OwnedHandle handle(ImgReadJpeg(argv[2], &w, &h));
        if (!handle) return Fail("ImgReadJpeg");
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "encode") == 0) {
        // Encodes straight from the reader's block, as a program that converts files would.
        unsigned w = 0, h = 0;
        const imgdll::OwnedHandle handle(ImgReadBmp(argv[2], &w, &h));
        if (!handle) return Fail("ImgReadBmp");
        const imgdll::HandleLock rgb = handle.Lock();
        if (!rgb) return Fail("ImgHandleLock");
        if (!ImgWriteJpeg(argv[3], rgb.data(), w, h, 90, 1, 0)) return Fail("ImgWriteJpeg");
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "png8") == 0) return WritePng8(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "png24") == 0) return WritePng24(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "ops") == 0) {
        const int repeats = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 5;
        const std::string scratch = std::string(argv[2]) + ".bench-out.jpg";
        const int result = TimeOperations(argv[2], repeats, scratch.c_str());
        std::remove(scratch.c_str());
        return result;
    }
    std::fputs(
        "usage: imgdll_bench_op decode FILE.jpg | encode FILE.bmp OUT.jpg | ops FILE.jpg [REPEATS]"
        " | png8 FILE.jpg OUT.png\n",
        stderr);
    return 2;
}
