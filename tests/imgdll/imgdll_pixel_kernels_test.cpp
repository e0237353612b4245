// The vector forms of the pixel kernels against their scalar references, byte for byte, once for
// every instruction set they were built for that this processor runs. Sizes sit around the
// vector lengths (16 to 64 lanes), so full vectors, the ends of rows and rows shorter than one
// vector all occur; buffers are exactly as long as the kernels may use, so a sanitizer build
// catches a read or write past them.
#include "ops/gaussian_blur.h"
#include "ops/pixel_kernels.h"
#include "ops/resample.h"

#include "imaging_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace imgdll::ops;

namespace {

struct Size {
    unsigned width;
    unsigned height;
};

// Pictures: single pixels and rows, odd widths, widths of 15 to 65 pixels (45 to 195 bytes),
// and rows of about 1024 and 2048 bytes, where the blur takes its steps along a row.
const Size kPictureSizes[] = {{1, 1},  {2, 3},   {5, 7},   {15, 3},  {16, 3},    {17, 3},
                              {21, 2}, {31, 2},  {32, 2},  {33, 2},  {63, 2},    {64, 2},
                              {65, 2}, {341, 2}, {342, 2}, {683, 2}, {1, 10000}, {10000, 1}};
// Byte counts for the kernels that take any number of bytes.
const size_t kByteCounts[] = {1,  2,  3,  7,   15,  16,  17,   31,    32,   33,
                              63, 64, 65, 127, 128, 129, 1000, 30000, 30001};

std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) b = static_cast<uint8_t>(random() & 0xFF);
    return bytes;
}

// Equal, or a failure naming the first element where the two differ rather than whole rows.
template <typename T>
testing::AssertionResult Same(const std::vector<T>& want, const std::vector<T>& got) {
    if (want.size() != got.size()) return testing::AssertionFailure() << "lengths differ";
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] != got[i]) {
            return testing::AssertionFailure()
                   << "first difference at " << i << ": " << +got[i] << " instead of " << +want[i];
        }
    }
    return testing::AssertionSuccess();
}

class PixelKernels : public testing::TestWithParam<int64_t> {
protected:
    void SetUp() override {
        UseVectorTarget(GetParam());
        // The kernels must now see this instruction set alone.
        ASSERT_EQ(VectorTargets(), std::vector<int64_t>{GetParam()});
    }
    void TearDown() override { UseVectorTarget(0); }
};

// ---- Gaussian blur ------------------------------------------------------------------------------

BlurKernel Weights(std::vector<uint16_t> weights) {
    BlurKernel kernel;
    kernel.radius = static_cast<int>(weights.size()) - 1;
    std::copy(weights.begin(), weights.end(), kernel.weights.begin());
    return kernel;
}

// The kernels of ImgSmooth and ImgSharpen at amounts 1, 50 and 100, Gaussians of other sigmas,
// random weights for every radius, and extremes: all weight on the centre, or on the outermost
// taps (the largest sums a pair of taps makes).
std::vector<BlurKernel> BlurKernels() {
    std::vector<BlurKernel> kernels;
    for (const int amount : {1, 50, 100}) {
        kernels.push_back(GaussianKernel(0.4 + 1.2 * amount / 100.0));
        kernels.push_back(GaussianKernel(0.7 + 0.5 * amount / 100.0));
    }
    for (const double sigma : {0.3, 0.6, 1.0, 1.4, 1.8, 2.2, 2.5, 8.0 / 3.0})
        kernels.push_back(GaussianKernel(sigma));
    std::mt19937 random(7);
    for (int radius = 1; radius <= kMaxBlurRadius; ++radius) {
        std::vector<uint16_t> weights(radius + 1);
        int side = 0;
        for (int k = 1; k <= radius; ++k) {
            weights[k] = static_cast<uint16_t>(random() % (128 - side + 1));
            side += weights[k];
        }
        weights[0] = static_cast<uint16_t>(256 - 2 * side);
        kernels.push_back(Weights(weights));
    }
    kernels.push_back(Weights({0, 128}));
    kernels.push_back(Weights({256, 0, 0, 0, 0, 0, 0, 0, 0}));
    kernels.push_back(Weights({0, 0, 0, 0, 0, 0, 0, 0, 128}));
    return kernels;
}

TEST_P(PixelKernels, BlurRowMatchesScalar) {
    const std::vector<BlurKernel> kernels = BlurKernels();
    for (const Size size : kPictureSizes) {
        const size_t bytes = size_t{size.width} * 3;
        // Noise, and a white picture, whose sums are the largest there are.
        const std::vector<uint8_t> noise = RandomBytes(bytes * size.height, size.width);
        const std::vector<uint8_t> white(bytes * size.height, 255);
        for (const auto* picture : {&noise, &white}) {
            for (const BlurKernel& kernel : kernels) {
                const int r = kernel.radius;
                std::vector<uint16_t> scratch(bytes + 6 * size_t(r));
                std::vector<uint8_t> want(bytes);
                std::vector<uint8_t> got(bytes);
                for (unsigned y = 0; y < size.height; ++y) {
                    const uint8_t* rows[2 * kMaxBlurRadius + 1];
                    for (int k = -r; k <= r; ++k) {
                        const long index = std::clamp<long>(long(y) + k, 0, long(size.height) - 1);
                        rows[k + r] = picture->data() + size_t(index) * bytes;
                    }
                    BlurRowScalar(rows, r, kernel.weights.data(), bytes, scratch.data(),
                                  want.data());
                    BlurRow(rows, r, kernel.weights.data(), bytes, scratch.data(), got.data());
                    ASSERT_TRUE(Same(want, got))
                        << size.width << "x" << size.height
                        << (picture == &white ? " white" : " noise") << ", radius " << r
                        << ", weights " << kernel.weights[0] << " " << kernel.weights[1]
                        << "..., row " << y;
                }
            }
        }
    }
}

// ---- Unsharp mask -------------------------------------------------------------------------------

TEST_P(PixelKernels, AddDetailMatchesScalar) {
    // ImgSharpen's gains at amounts 1, 50 and 100, whole multiples of 256 and their neighbours,
    // the largest gain the 16-bit form takes, and gains outside it.
    for (const int gain :
         {-5, 0, 1, 3, 160, 255, 256, 257, 320, 511, 512, 1000, 32511, 32512, 40000}) {
        for (const size_t count : kByteCounts) {
            const std::vector<uint8_t> original = RandomBytes(count, 11 + gain);
            const std::vector<uint8_t> blurred = RandomBytes(count, 12 + gain);
            std::vector<uint8_t> want = blurred;
            std::vector<uint8_t> got = blurred;
            AddDetailScalar(original.data(), want.data(), count, gain);
            AddDetail(original.data(), got.data(), count, gain);
            ASSERT_TRUE(Same(want, got)) << "gain " << gain << ", " << count << " bytes";
        }
    }
}

// ---- Light and dark -----------------------------------------------------------------------------

TEST_P(PixelKernels, ScaleBytesMatchesScalar) {
    struct Scale {
        uint32_t multiplier;
        unsigned shift;
    };
    // Identity, halving, doubling (saturates), light and dark steps of several precisions, the
    // largest multiplier the filter uses, and one whose products wrap around 32 bits.
    const Scale scales[] = {{256, 8},       {128, 8},         {512, 8},
                            {307, 8},       {1229, 10},       {52429, 16},
                            {3, 1},         {1, 8},           {(1u << 23) - 1, 22},
                            {1u << 25, 25}, {0xFFFFFFFFu, 31}};
    for (const Scale scale : scales) {
        for (const size_t count : kByteCounts) {
            const std::vector<uint8_t> in = RandomBytes(count, 21 + scale.shift);
            std::vector<uint8_t> want(count);
            std::vector<uint8_t> got(count);
            ScaleBytesScalar(in.data(), want.data(), count, scale.multiplier, scale.shift);
            ScaleBytes(in.data(), got.data(), count, scale.multiplier, scale.shift);
            ASSERT_TRUE(Same(want, got))
                << scale.multiplier << " >> " << scale.shift << ", " << count << " bytes";
        }
    }
}

// ---- Resampling ---------------------------------------------------------------------------------

struct ResampleCase {
    Size source;
    Size destination;
    bool bilinear;  // ImgResize's weights; otherwise ImgResizeAveraged's
};

// Reductions by 2, 3, 7 and more, enlargements by 2 and 3.3, long single rows and columns, and
// axes longer than 2^16 pixels, whose weights are rounded (so the inner rows' weights differ),
// at 70001 to 3 with hundreds of weights per pixel.
const ResampleCase kResampleCases[] = {
    {{1, 1}, {1, 1}, false},        {{1, 1}, {3, 5}, false},     {{64, 64}, {32, 32}, false},
    {{33, 31}, {11, 10}, false},    {{63, 63}, {9, 9}, false},   {{17, 33}, {5, 4}, false},
    {{65, 700}, {2, 2}, false},     {{31, 31}, {62, 62}, false}, {{10, 10}, {33, 33}, false},
    {{33, 33}, {16, 16}, true},     {{15, 17}, {64, 65}, true},  {{10000, 1}, {77, 1}, false},
    {{1, 10000}, {1, 77}, false},   {{10000, 1}, {16, 1}, true}, {{70001, 1}, {1000, 1}, false},
    {{1, 70001}, {1, 1000}, false}, {{70001, 1}, {3, 1}, false}, {{1, 70001}, {1, 3}, false},
};

std::string CaseName(const ResampleCase& c) {
    return std::to_string(c.source.width) + "x" + std::to_string(c.source.height) + " to " +
           std::to_string(c.destination.width) + "x" + std::to_string(c.destination.height) +
           (c.bilinear ? " bilinear" : " averaged");
}

std::optional<AxisWeights> Axis(const ResampleCase& c, unsigned source, unsigned destination) {
    return c.bilinear ? BilinearAxis(source, destination) : AveragingAxis(source, destination);
}

// Every destination row of every case through both passes, the horizontal one over the
// reference's vertical sums with garbage in their spare elements; and Resample against the
// reference passes for the whole picture.
TEST_P(PixelKernels, ResamplingMatchesScalar) {
    for (const ResampleCase& c : kResampleCases) {
        const auto columns = Axis(c, c.source.width, c.destination.width);
        const auto rows = Axis(c, c.source.height, c.destination.height);
        ASSERT_TRUE(columns && rows);
        const size_t bytes = size_t{c.source.width} * 3;
        const size_t dstBytes = size_t{c.destination.width} * 3;
        const std::vector<uint8_t> picture = RandomBytes(bytes * c.source.height, 31);
        const uint64_t total = uint64_t{columns->total} * rows->total;
        std::vector<uint32_t> want(bytes);
        std::vector<uint32_t> got(bytes);
        std::vector<uint32_t> sums(bytes + kSumsSlack, 0xFFFFFFFFu);
        std::vector<uint8_t> wantPicture(dstBytes * c.destination.height);
        std::vector<uint8_t> gotRow(dstBytes);
        for (unsigned j = 0; j < c.destination.height; ++j) {
            const uint8_t* first = picture.data() + rows->first[j] * bytes;
            SumRowsScalar(first, bytes, rows->WeightsOf(j), rows->Count(j), bytes, want.data());
            SumRows(first, bytes, rows->WeightsOf(j), rows->Count(j), bytes, got.data());
            ASSERT_TRUE(Same(want, got)) << CaseName(c) << ", vertical sums of row " << j;

            std::copy(want.begin(), want.end(), sums.begin());
            uint8_t* wantRow = wantPicture.data() + j * dstBytes;
            SumColumnsScalar(sums.data(), *columns, total, c.destination.width, wantRow);
            SumColumns(sums.data(), *columns, total, c.destination.width, gotRow.data());
            ASSERT_TRUE(Same(std::vector<uint8_t>(wantRow, wantRow + dstBytes), gotRow))
                << CaseName(c) << ", row " << j;
        }
        std::vector<uint8_t> gotPicture(wantPicture.size());
        const SourceRegion region{picture.data(), bytes, c.source.width, c.source.height};
        ASSERT_EQ(Resample(region, gotPicture.data(), c.destination.width, c.destination.height,
                           *columns, *rows),
                  IMG_ERR_NONE);
        ASSERT_TRUE(Same(wantPicture, gotPicture)) << CaseName(c) << ", Resample";
    }
}

// The horizontal pass on vertical sums anywhere in their range, for totals of the rows from 1 to
// 2^16: small totals put many quotients exactly on an integer or just below one, the largest
// make the largest sums; the extremes 0 and 255 * total are among them.
TEST_P(PixelKernels, HorizontalPassMatchesScalarForEveryRowTotal) {
    std::mt19937 random(41);
    for (const uint32_t rowTotal : {1u, 2u, 6u, 255u, 4096u, 65536u}) {
        for (const ResampleCase& c : kResampleCases) {
            const auto columns = Axis(c, c.source.width, c.destination.width);
            ASSERT_TRUE(columns);
            const size_t elements = size_t{c.source.width} * 3;
            std::vector<uint32_t> sums(elements + kSumsSlack, 0xFFFFFFFFu);
            const uint32_t largest = 255 * rowTotal;
            for (size_t i = 0; i < elements; ++i) {
                const uint32_t pick = random() % 8;
                sums[i] = pick == 0 ? 0 : pick == 1 ? largest : random() % (largest + 1);
            }
            const uint64_t total = uint64_t{columns->total} * rowTotal;
            std::vector<uint8_t> want(size_t{c.destination.width} * 3);
            std::vector<uint8_t> got(want.size());
            SumColumnsScalar(sums.data(), *columns, total, c.destination.width, want.data());
            SumColumns(sums.data(), *columns, total, c.destination.width, got.data());
            ASSERT_TRUE(Same(want, got)) << CaseName(c) << ", rows' total " << rowTotal;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, PixelKernels, testing::ValuesIn(VectorTargets()),
                         [](const testing::TestParamInfo<int64_t>& info) {
                             return std::string(VectorTargetName(info.param));
                         });

}  // namespace
