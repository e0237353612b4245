// The shared library as programs load it: the TIFF reader and ImgQuantize come from modules
// beside libimgdll.so, loaded on first use, and behave as the rest of the library (last error,
// results). The library is opened with dlopen, so this process loads nothing else of it.
#include "imaging_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The entry points this test calls, looked up in one loaded copy of the library.
struct Library {
    explicit Library(const std::string& path)
        : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle == nullptr) return;
        Bind(readJpeg, "ImgReadJpeg");
        Bind(writeJpeg, "ImgWriteJpeg");
        Bind(readTiff, "ImgReadTiff");
        Bind(quantize, "ImgQuantize");
        Bind(lastError, "ImgGetLastError");
        Bind(lock, "ImgHandleLock");
        Bind(unlock, "ImgHandleUnlock");
        Bind(free, "ImgHandleFree");
    }
    template <typename Function>
    void Bind(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(dlsym(handle, name));
    }

    void* handle;
    decltype(ImgReadJpeg)* readJpeg = nullptr;
    decltype(ImgWriteJpeg)* writeJpeg = nullptr;
    decltype(ImgReadTiff)* readTiff = nullptr;
    decltype(ImgQuantize)* quantize = nullptr;
    decltype(ImgGetLastError)* lastError = nullptr;
    decltype(ImgHandleLock)* lock = nullptr;
    decltype(ImgHandleUnlock)* unlock = nullptr;
    decltype(ImgHandleFree)* free = nullptr;
};

Library& Installed() {
    static Library library(IMGDLL_SHARED_LIBRARY);
    return library;
}

bool Mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(name) != std::string::npos) return true;
    }
    return false;
}

// A folder of this test's own, removed with everything in it at the end of the test.
struct ScratchFolder {
    ScratchFolder() { fs::create_directories(path); }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path =
        fs::temp_directory_path() / ("deferred_modules_test_" + std::to_string(::getpid()));
};

// A 2x2 uncompressed RGB TIFF, little-endian, one strip: red, green / blue, white.
fs::path WriteSmallTiff(const fs::path& folder) {
    std::vector<uint8_t> bytes = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](unsigned v) {
        bytes.push_back(v & 0xFF);
        bytes.push_back(v >> 8);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    auto entry = [&](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
        put16(tag);
        put16(type);
        put32(count);
        if (type == 3 && count == 1) {
            put16(value);
            put16(0);
        } else {
            put32(value);
        }
    };
    constexpr uint32_t kEntries = 9, kBitsAt = 8 + 2 + kEntries * 12 + 4, kPixelsAt = kBitsAt + 6;
    put16(kEntries);
    entry(256, 3, 1, 2);          // width
    entry(257, 3, 1, 2);          // height
    entry(258, 3, 3, kBitsAt);    // 8, 8, 8 bits per sample
    entry(259, 3, 1, 1);          // no compression
    entry(262, 3, 1, 2);          // RGB
    entry(273, 4, 1, kPixelsAt);  // strip offset
    entry(277, 3, 1, 3);          // samples per pixel
    entry(278, 3, 1, 2);          // rows per strip
    entry(279, 4, 1, 12);         // strip bytes
    put32(0);                     // no further directory
    put16(8);
    put16(8);
    put16(8);
    for (uint8_t v : {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}) bytes.push_back(v);
    fs::path path = folder / "small.tif";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Declared first: it checks what the process has mapped before anything asks for a module.
TEST(DeferredModules, AJpegRoundTripLoadsNeitherLibtiffNorLibimagequant) {
    Library& library = Installed();
    ASSERT_NE(library.handle, nullptr) << dlerror();
    const ScratchFolder scratch;
    const fs::path jpeg = scratch.path / "plain.jpg";
    const std::vector<uint8_t> rgb(64 * 48 * 3, 120);
    ASSERT_EQ(library.writeJpeg(jpeg.c_str(), rgb.data(), 64, 48, 90, 0, 0), 1);
    unsigned width = 0, height = 0;
    ImgHandle pixels = library.readJpeg(jpeg.c_str(), &width, &height);
    ASSERT_NE(pixels, nullptr);
    library.free(pixels);
    EXPECT_EQ(width, 64u);
    for (const char* name : {"libtiff", "libimagequant", "libimgdll_tiff", "libimgdll_quantize"}) {
        EXPECT_FALSE(Mapped(name)) << name;
    }
}

TEST(DeferredModules, TiffAndQuantizeAnswerThroughTheirModules) {
    Library& library = Installed();
    ASSERT_NE(library.handle, nullptr) << dlerror();
    const ScratchFolder scratch;
    const fs::path tiff = WriteSmallTiff(scratch.path);

    unsigned width = 0, height = 0;
    ImgHandle pixels = library.readTiff(tiff.c_str(), &width, &height);
    ASSERT_NE(pixels, nullptr) << "error " << library.lastError();
    ASSERT_EQ(width, 2u);
    ASSERT_EQ(height, 2u);
    const auto* rgb = static_cast<const uint8_t*>(library.lock(pixels));
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 12),
              (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));

    // A failure inside a module is the library's last error, as for any other reader.
    EXPECT_EQ(library.readTiff((scratch.path / "missing.tif").c_str(), &width, &height), nullptr);
    EXPECT_EQ(library.lastError(), IMG_ERR_FILE_OPEN);

    std::array<uint8_t, 4> indices{};
    std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> palette{};
    ASSERT_EQ(library.quantize(rgb, indices.data(), 2, 2, 16, palette.data()), 1);
    const ImgPaletteEntry& blue = palette[indices[2]];
    EXPECT_EQ((std::array<int, 3>{blue.red, blue.green, blue.blue}),
              (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(library.quantize(rgb, indices.data(), 2, 2, 1, palette.data()), 0);
    EXPECT_EQ(library.lastError(), IMG_ERR_BAD_PARAM);
    library.unlock(pixels);
    library.free(pixels);
    EXPECT_TRUE(Mapped("libimgdll_tiff.so"));
    EXPECT_TRUE(Mapped("libimgdll_quantize.so"));
}

TEST(DeferredModules, ACopyWithoutItsModulesReportsAnInternalError) {
    // A second copy of the library in a folder of its own looks for its modules there.
    const ScratchFolder scratch;
    const fs::path folder = scratch.path / "alone";
    fs::create_directories(folder);
    const fs::path copy = folder / "libimgdll.so";
    fs::copy_file(IMGDLL_SHARED_LIBRARY, copy, fs::copy_options::overwrite_existing);
    Library alone(copy.string());
    ASSERT_NE(alone.handle, nullptr) << dlerror();
    const fs::path tiff = WriteSmallTiff(scratch.path);
    unsigned width = 0, height = 0;
    EXPECT_EQ(alone.readTiff(tiff.c_str(), &width, &height), nullptr);
    EXPECT_EQ(alone.lastError(), IMG_ERR_INTERNAL);
    std::array<uint8_t, 1> indices{};
    std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> palette{};
    const uint8_t rgb[3] = {1, 2, 3};
    EXPECT_EQ(alone.quantize(rgb, indices.data(), 1, 1, 16, palette.data()), 0);
    EXPECT_EQ(alone.lastError(), IMG_ERR_INTERNAL);
}

}  // namespace
