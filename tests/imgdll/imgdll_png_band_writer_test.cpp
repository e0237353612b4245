// The PNG writer's row filters: each of the five, and the adaptive choice among them, held
// against a plain reference and undone by the reader's own unfiltering.
#include "png/png_row_filter_choice.h"
#include "png/png_row_filters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace imgdll::png;

// ---- A plain reference of the row filters ----------------------------------------------------

// The five filters byte by byte as the format defines them.
std::vector<uint8_t> ReferenceFilter(int filter, const uint8_t* row, const uint8_t* prior,
                                     size_t bytes, unsigned pixelBytes) {
    std::vector<uint8_t> out(bytes + 1);
    out[0] = static_cast<uint8_t>(filter);
    for (size_t i = 0; i < bytes; ++i) {
        const int a = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int b = prior[i];
        const int c = i >= pixelBytes ? prior[i - pixelBytes] : 0;
        int predicted = 0;
        switch (filter) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: {
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
                break;
            }
            default: break;
        }
        out[i + 1] = static_cast<uint8_t>(row[i] - predicted);
    }
    return out;
}

// The filter whose bytes, taken as signed, have the smallest sum of magnitudes; the first of
// equals.
std::vector<uint8_t> ReferenceAdaptive(const uint8_t* row, const uint8_t* prior, size_t bytes,
                                       unsigned pixelBytes) {
    std::vector<uint8_t> best;
    uint64_t bestSum = UINT64_MAX;
    for (int filter = 0; filter < 5; ++filter) {
        auto candidate = ReferenceFilter(filter, row, prior, bytes, pixelBytes);
        uint64_t sum = 0;
        for (size_t i = 1; i < candidate.size(); ++i)
            sum += static_cast<uint64_t>(std::abs(int{static_cast<int8_t>(candidate[i])}));
        if (sum < bestSum) {
            bestSum = sum;
            best = std::move(candidate);
        }
    }
    return best;
}

// ---- The row filters --------------------------------------------------------------------------

// Every filter, and the adaptive choice among them, byte for byte as the plain reference, on
// rows made to tie (all zero, all 0x80, a row equal to the one above), to wrap around (0 and
// 255), smooth and random; and each filtered row undone by the reader's unfiltering.
TEST(PngRowFilterChoice, MatchesThePlainReferenceAndUndoes) {
    const struct {
        const char* name;
        std::function<uint8_t(size_t i, bool above, std::mt19937& random)> sample;
    } contents[] = {
        {"random", [](size_t, bool, std::mt19937& r) { return static_cast<uint8_t>(r()); }},
        {"zeros", [](size_t, bool, std::mt19937&) { return uint8_t{0}; }},
        {"all 0x80", [](size_t, bool, std::mt19937&) { return uint8_t{0x80}; }},
        {"0 and 255", [](size_t, bool, std::mt19937& r) { return uint8_t(r() % 2 ? 255 : 0); }},
        {"smooth", [](size_t i, bool above, std::mt19937&) { return uint8_t(i * 3 + above); }},
        {"same as above", [](size_t i, bool, std::mt19937&) { return uint8_t(i * 37 % 251); }},
    };
    for (const auto& content : contents) {
        for (const unsigned pixelBytes : {1u, 3u}) {
            for (const size_t bytes : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{7},
                                       size_t{33}, size_t{3001}}) {
                std::mt19937 random(static_cast<unsigned>(bytes * 7 + pixelBytes));
                std::vector<uint8_t> prior(bytes), row(bytes);
                for (size_t i = 0; i < bytes; ++i) prior[i] = content.sample(i, true, random);
                for (size_t i = 0; i < bytes; ++i) row[i] = content.sample(i, false, random);
                const std::string where = std::string(content.name) + ", " + std::to_string(bytes) +
                                          " bytes of " + std::to_string(pixelBytes);
                for (int filter = 0; filter < kRowFilterCount; ++filter) {
                    std::vector<uint8_t> out(bytes + 1);
                    FilterRow(static_cast<uint8_t>(filter), row.data(), prior.data(), bytes,
                              pixelBytes, out.data());
                    EXPECT_EQ(out,
                              ReferenceFilter(filter, row.data(), prior.data(), bytes, pixelBytes))
                        << where << ", filter " << filter;
                }
                std::vector<uint8_t> out(bytes + 1);
                const uint8_t chosen =
                    FilterRowAdaptive(row.data(), prior.data(), bytes, pixelBytes, out.data());
                EXPECT_EQ(out, ReferenceAdaptive(row.data(), prior.data(), bytes, pixelBytes))
                    << where;
                EXPECT_EQ(chosen, out[0]) << where;
                std::vector<uint8_t> undone(out.begin() + 1, out.end());
                ASSERT_TRUE(UnfilterRow(out[0], undone.data(), prior.data(), bytes, pixelBytes));
                EXPECT_EQ(undone, row) << where;
            }
        }
    }
}

// A row longer than the stretches the sums are kept in: Up suits all of it but its last
// stretch, which alone would choose Sub, so a sum that kept only the last stretch shows.
TEST(PngRowFilterChoice, LongRowsSumEveryStretch) {
    const size_t bytes = (size_t{1} << 22) + 30003;
    std::mt19937 random(5);
    std::vector<uint8_t> prior(bytes), row(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        prior[i] = static_cast<uint8_t>(random());
        row[i] = i < bytes - 30000 ? static_cast<uint8_t>(prior[i] + random() % 5) : 100;
    }
    std::vector<uint8_t> out(bytes + 1);
    EXPECT_EQ(FilterRowAdaptive(row.data(), prior.data(), bytes, 3, out.data()), kFilterUp);
    EXPECT_EQ(out, ReferenceAdaptive(row.data(), prior.data(), bytes, 3));
}

}  // namespace
