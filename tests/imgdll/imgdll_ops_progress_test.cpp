// Progress reporting and cancellation of every pixel operation.
#include "imaging_library_handle.hpp"
#include "ops_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace ops_test;

namespace {

// Runs each listed pixel operation under callbacks that record, stop at once or stop later, and
// checks the reports, the cancellation and a later normal run. The callbacks get only two numbers,
// so what they see reaches the tests through the global g_calls, which SetUp resets before each
// parameterised test. The operations also share global pictures, so these tests judge success and
// error codes, not pixels; the rotation test makes its own picture to compare.
struct Calls {
    unsigned count = 0;
    unsigned lastDone = 0;
    unsigned lastTotal = 0;
    bool doneBeyondTotal = false;
    bool otherThread = false;
    std::thread::id expectedThread;
};
Calls g_calls;

int Record(unsigned done, unsigned total) {
    ++g_calls.count;
    // Both flags are sticky, so one bad report in the middle still shows at the end, whereas
    // lastDone and lastTotal keep only the final report.
    g_calls.doneBeyondTotal |= done > total;
    g_calls.otherThread |= std::this_thread::get_id() != g_calls.expectedThread;
    g_calls.lastDone = done;
    g_calls.lastTotal = total;
    return 1;
}

int Stop(unsigned, unsigned) {
    ++g_calls.count;
    return 0;
}

// Stops at the first report after the start, so some work has run on other threads.
int StopMidway(unsigned done, unsigned) {
    ++g_calls.count;
    return done == 0 ? 1 : 0;
}

constexpr unsigned kW = 640, kH = 480;  // large enough to run on several threads

struct Operation {
    const char* name;
    std::function<bool()> run;  // true on success
};

Picture g_src = PhotoLike(kW, kH);
Picture g_dst(kW, kH);
// Integer division gives 213 x 160; the calls using this buffer repeat the same expressions, so
// the sizes must change together.
Picture g_small(kW / 3, kH / 3);
std::vector<uint8_t> g_indices(size_t{kW} * kH);
std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> g_palette;
const std::array<double, 9> kKernel = {0, -1, 0, -1, 5, -1, 0, -1, 0};

std::vector<Operation> Operations() {
    return {
        {"Sharpen", [] { return ImgSharpen(g_src.data(), g_dst.data(), kW, kH, 50) != 0; }},
        {"Smooth", [] { return ImgSmooth(g_src.data(), g_dst.data(), kW, kH, 50) != 0; }},
        {"SmoothZero", [] { return ImgSmooth(g_src.data(), g_dst.data(), kW, kH, 0) != 0; }},
        {"Filter3x3",
         [] {
             return ImgFilter3x3(g_src.data(), g_dst.data(), kW, kH, 7, 0, 1, kKernel.data()) != 0;
         }},
        {"Resize",
         [] { return ImgResize(g_src.data(), kW, kH, g_small.data(), kW / 3, kH / 3) != 0; }},
        {"ResizeAveraged",
         [] {
             return ImgResizeAveraged(g_src.data(), kW, kH, g_small.data(), kW / 3, kH / 3) != 0;
         }},
        {"CropResize",
         [] {
             const imgdll::OwnedHandle h(
                 ImgCropResize(g_src.data(), kW, kH, 10, 10, 500, 400, 300, 200));
             return static_cast<bool>(h);
         }},
        {"Rotate", [] { return ImgRotate(g_dst.data(), kW, kH, 0) != 0; }},
        {"RotateHalf", [] { return ImgRotate(g_dst.data(), kW, kH, 1) != 0; }},
        {"Fill", [] { return ImgFill(g_dst.data(), kW, kH, 0, IMG_RGB(1, 2, 3)) != 0; }},
        {"Paste",
         [] {
             return ImgPaste(g_dst.data(), kW, kH, g_small.data(), kW / 3, kH / 3, 5, 5, 0.5) != 0;
         }},
        {"Quantize",
         [] {
             return ImgQuantize(g_src.data(), g_indices.data(), kW, kH, 256, g_palette.data()) != 0;
         }},
    };
}

class Progress : public testing::TestWithParam<Operation> {
protected:
    void SetUp() override {
        g_calls = Calls{};
        // A default-constructed id matches no running thread, so without this line each report
        // would count as coming from another thread.
        g_calls.expectedThread = std::this_thread::get_id();
    }
};

TEST_P(Progress, ReportsFromTheCallingThreadUpToTheTotal) {
    ProgressCallbackGuard guard(Record);
    ASSERT_TRUE(GetParam().run()) << "error " << ImgGetLastError();
    EXPECT_GE(g_calls.count, 2u);
    EXPECT_FALSE(g_calls.doneBeyondTotal);
    EXPECT_FALSE(g_calls.otherThread);
    // Without this check, reports of 0 out of 0 would satisfy the equality below.
    EXPECT_GT(g_calls.lastTotal, 0u);
    EXPECT_EQ(g_calls.lastDone, g_calls.lastTotal);
}

TEST_P(Progress, CallbackReturningZeroCancels) {
    for (ImgProgressCallback stop : {Stop, StopMidway}) {
        ProgressCallbackGuard guard(stop);
        // Stop refuses the very first report and StopMidway a later one, so an operation that only
        // ever reported done == 0 would finish and fail here.
        EXPECT_FALSE(GetParam().run());
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_CANCELLED);
    }
}

TEST(ProgressRotate, CancelledTurnLeavesThePictureAsItWas) {
    for (int code : {0, 1, 2}) {
        Picture p = PhotoLike(kW, kH, 4);
        const Picture before = p;
        ProgressCallbackGuard guard(StopMidway);
        EXPECT_EQ(ImgRotate(p.data(), kW, kH, code), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_CANCELLED);
        EXPECT_EQ(p.bytes, before.bytes) << "code " << code;
    }
}

TEST_P(Progress, RunsAgainAfterTheCallbackIsRemoved) {
    ImgSetProgressCallback(nullptr);
    EXPECT_TRUE(GetParam().run());
    // An earlier test in the same process may have left IMG_ERR_CANCELLED behind, so this passes
    // only if a successful run clears it.
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_NONE);
}

INSTANTIATE_TEST_SUITE_P(Operations, Progress, testing::ValuesIn(Operations()),
                         [](const testing::TestParamInfo<Operation>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the list and hold only letters, digits or underscores.
                             return info.param.name;
                         });

}  // namespace
