// Helpers for the core's tests: temporary folders, generated pictures.
#pragma once

#include "core/files/image_loading.h"
#include "core/session/image_session.h"
#include "imaging_library.h"
#include "support/file_contents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace core::testing_support {

// A folder under /tmp removed with everything in it at the end of the test.
class TempFolder {
public:
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array. On
    // failure the path stays empty, which a test can check before using the folder.
    TempFolder() {
        char pattern[] = "/tmp/kelvane_core_XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
    }
    // The error_code overload reports a failed removal without throwing a filesystem error out of
    // the destructor.
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    // Only joins the names and creates nothing; with an empty folder path the result would lie in
    // the root folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

using PixelFunction = std::function<void(unsigned x, unsigned y, uint8_t* rgb)>;

inline std::vector<uint8_t> MakePixels(unsigned w, unsigned h, const PixelFunction& pixel) {
    // Three bytes per pixel with no padding between rows: at width 4, pixel (1, 2) starts at byte
    // (2 * 4 + 1) * 3 = 27.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) pixel(x, y, &rgb[(static_cast<size_t>(y) * w + x) * 3]);
    return rgb;
}

inline void Gradient(unsigned x, unsigned y, uint8_t* rgb) {
    // The cast keeps the low 8 bits, so values wrap: x = 40 gives 280, stored as 24.
    rgb[0] = static_cast<uint8_t>(x * 7);
    rgb[1] = static_cast<uint8_t>(y * 5);
    rgb[2] = static_cast<uint8_t>((x + y) * 3);
}

inline bool WriteTestJpeg(const std::string& path, unsigned w, unsigned h,
                          const PixelFunction& pixel = Gradient) {
    const std::vector<uint8_t> rgb = MakePixels(w, h, pixel);
    return ImgWriteJpeg(path.c_str(), rgb.data(), w, h, 90, 1, 0) != 0;
}

using test_support::JpegSize;
using test_support::ReadBytes;

// Installs a generated w x h picture as the session's source.
inline void InstallPixels(ImageSession& session, unsigned w, unsigned h,
                          const PixelFunction& pixel = Gradient) {
    const std::vector<uint8_t> rgb = MakePixels(w, h, pixel);
    // A fatal assertion returns from this helper only, so the calling test goes on unless it
    // checks for the failure itself.
    ASSERT_FALSE(InstallSource(session, rgb.data(), w, h));
}

}  // namespace core::testing_support
