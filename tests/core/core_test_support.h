// Helpers for the core's tests: temporary folders, generated pictures, a window that records
// the operations the core calls.
#pragma once

#include "core/image_loading.h"
#include "core/image_session.h"
#include "core/window_operations.h"
#include "imaging_library.h"
#include "support/file_contents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace core::testing_support {

// A folder under /tmp removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/kelvane_core_XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

using PixelFunction = std::function<void(unsigned x, unsigned y, uint8_t* rgb)>;

inline std::vector<uint8_t> MakePixels(unsigned w, unsigned h, const PixelFunction& pixel) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) pixel(x, y, &rgb[(static_cast<size_t>(y) * w + x) * 3]);
    return rgb;
}

inline void Gradient(unsigned x, unsigned y, uint8_t* rgb) {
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

// Records the names of the window operations the core calls.
class RecordingWindow : public WindowOperations {
public:
    explicit RecordingWindow(ImageSession& session) : session_(session) {}
    ImageSession& Session() override { return session_; }

    void SizeOriginalView() override { calls.push_back("SizeOriginalView"); }
    void InvalidateOriginalView() override { calls.push_back("InvalidateOriginalView"); }
    void MarkOriginalViewForErasing() override { calls.push_back("MarkOriginalViewForErasing"); }
    void RenderOutputView() override { calls.push_back("RenderOutputView"); }
    void SizeOutputView() override { calls.push_back("SizeOutputView"); }
    void UpdateTitle() override { calls.push_back("UpdateTitle"); }
    void ResetAfterLoad() override { calls.push_back("ResetAfterLoad"); }
    void ShowWholeImage() override { calls.push_back("ShowWholeImage"); }
    void ResetForDefaultImage() override {
        calls.push_back("ResetForDefaultImage");
        sourceWidthAtReset = session_.m_nSrcWidth;
    }
    void ApplyOutputSizeRule() override { calls.push_back("ApplyOutputSizeRule"); }
    void BatchRun() override {
        calls.push_back("BatchRun");
        WindowOperations::BatchRun();
    }
    void RestoreRun() override {
        calls.push_back("RestoreRun");
        WindowOperations::RestoreRun();
    }
    void SyncSliderPositions() override { calls.push_back("SyncSliderPositions"); }
    std::optional<SaveDialogChoice> AskSaveFile(const SaveDialogRequest& request) override {
        calls.push_back("AskSaveFile");
        lastRequest = request;
        return saveChoice;
    }
    void BeginWaitCursor() override { ++waitDepth; ++waitCount; }
    void EndWaitCursor() override { --waitDepth; }

    std::vector<std::string> calls;
    std::optional<SaveDialogChoice> saveChoice;
    SaveDialogRequest lastRequest;
    unsigned sourceWidthAtReset = 0;
    int waitDepth = 0;
    int waitCount = 0;

private:
    ImageSession& session_;
};

// Installs a generated w x h picture as the session's source.
inline void InstallPixels(ImageSession& session, unsigned w, unsigned h,
                          const PixelFunction& pixel = Gradient) {
    const std::vector<uint8_t> rgb = MakePixels(w, h, pixel);
    WindowlessOperations window(session);
    ASSERT_TRUE(InstallSource(session, window, rgb.data(), w, h));
}

}  // namespace core::testing_support
