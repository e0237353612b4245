// The size limit over real encoders: four pictures made here (a photo-like gradient with noise,
// a flat graphic, pure noise, a tiny 8 x 8) against limits from 5 KB to 2 MB. Every encode goes
// through the injected encoder, which counts them and remembers each size.
#include "core/files/size_limit.h"

#include "imaging_library.h"
#include "imaging_library_handle.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using core::Encoding;
using core::FitWithinLimit;
using core::SizeLimitRequest;
using core::SizeLimitResult;

struct Picture {
    std::string name;
    unsigned width;
    unsigned height;
    std::vector<uint8_t> rgb;
};

Picture MakePicture(const std::string& name, unsigned w, unsigned h) {
    Picture p{name, w, h, std::vector<uint8_t>(size_t{w} * h * 3)};
    std::mt19937 random(7);
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            uint8_t* px = &p.rgb[(size_t{y} * w + x) * 3];
            const unsigned noise = random() & 0xFF;
            if (name == "photo") {
                const int grain = static_cast<int>(noise % 24) - 12;
                px[0] = static_cast<uint8_t>(std::clamp<int>(x * 255 / w + grain, 0, 255));
                px[1] = static_cast<uint8_t>(std::clamp<int>(y * 255 / h + grain, 0, 255));
                px[2] = static_cast<uint8_t>(
                    std::clamp<int>((x + y) * 128 / (w + h) + 60 + grain, 0, 255));
            } else if (name == "graphic") {
                // Four flat colour fields and a bar.
                const bool left = x < w / 2;
                const bool top = y < h / 2;
                px[0] = left ? 230 : 20;
                px[1] = top ? 200 : 90;
                px[2] = (y / 16) % 5 == 0 ? 250 : 40;
            } else {  // noise and tiny
                px[0] = static_cast<uint8_t>(noise);
                px[1] = static_cast<uint8_t>(random());
                px[2] = static_cast<uint8_t>(random());
            }
        }
    }
    return p;
}

Encoding Bytes(ImgHandle handle) {
    const imgdll::OwnedHandle owned(handle);
    if (!owned) return {{}, core::Error::LastLibraryError()};
    const imgdll::HandleLock lock = owned.Lock();
    return {{lock.begin(), lock.end()}, {}};
}

// Encodes the picture, resized when asked for a smaller size, counting every encode and keeping
// the size each (quality, width) gave.
struct CountingEncoder {
    CountingEncoder(const Picture& p, bool isJpeg) : picture(p), jpeg(isJpeg) {}
    const Picture& picture;
    bool jpeg;
    int encodes = 0;
    std::map<std::pair<int, unsigned>, size_t> sizes;

    Encoding operator()(int quality, unsigned w, unsigned h) {
        ++encodes;
        std::vector<uint8_t> resized;
        const uint8_t* rgb = picture.rgb.data();
        if (w != picture.width || h != picture.height) {
            resized.resize(size_t{w} * h * 3);
            EXPECT_NE(ImgResizeAveraged(rgb, picture.width, picture.height, resized.data(), w, h),
                      0);
            rgb = resized.data();
        }
        Encoding e = Bytes(jpeg ? ImgEncodeJpeg(rgb, w, h, quality, 0, nullptr)
                                : ImgEncodePng24(rgb, w, h, nullptr));
        sizes[{quality, w}] = e.bytes.size();
        return e;
    }
};

std::vector<uint8_t> JpegAt(const Picture& p, int quality) {
    return Bytes(ImgEncodeJpeg(p.rgb.data(), p.width, p.height, quality, 0, nullptr)).bytes;
}

TEST(SizeLimit, JpegFitsTheLimitAsCloseAsAQualityStepAllows) {
    const std::array pictures = {MakePicture("photo", 640, 480), MakePicture("graphic", 640, 480),
                                 MakePicture("noise", 320, 240), MakePicture("tiny", 8, 8)};
    const std::array<uint64_t, 6> limits = {5 * 1024,   20 * 1024,  60 * 1024,
                                            200 * 1024, 700 * 1024, 2048 * 1024};
    constexpr int kAsked = 85;
    for (const Picture& picture : pictures) {
        const std::vector<uint8_t> unlimited = JpegAt(picture, kAsked);
        for (const uint64_t limit : limits) {
            SCOPED_TRACE(picture.name + " within " + std::to_string(limit));
            CountingEncoder encoder{picture, true};
            SizeLimitRequest request{limit, true, kAsked, picture.width, picture.height, true};
            const SizeLimitResult r = FitWithinLimit(
                request, [&](int q, unsigned w, unsigned h) { return encoder(q, w, h); });
            ASSERT_FALSE(r.error);
            ASSERT_TRUE(r.fits);
            EXPECT_LE(r.bytes.size(), limit);
            EXPECT_EQ(r.encodes, encoder.encodes);
            if (unlimited.size() <= limit) {
                // The quality asked for fits: the very bytes of the unlimited save, one encode.
                EXPECT_EQ(r.bytes, unlimited);
                EXPECT_EQ(r.encodes, 1);
                continue;
            }
            if (!r.shrunk()) {
                EXPECT_LE(r.encodes, 8);
                EXPECT_GE(r.quality, core::kLowestLimitedQuality);
                EXPECT_LT(r.quality, kAsked);
                // The next quality step up does not fit, so nothing larger was to be had.
                const size_t nextUp = JpegAt(picture, r.quality + 1).size();
                EXPECT_GT(nextUp, limit);
                // At least 85 % of the limit, unless that step alone jumps past the window.
                if (r.bytes.size() < limit * 85 / 100) {
                    EXPECT_LT(r.bytes.size(), nextUp * 85 / 100) << "quality " << r.quality;
                }
            } else {
                // Even quality 20 is too big at full size: smaller, at quality 20.
                EXPECT_GT(JpegAt(picture, core::kLowestLimitedQuality).size(), limit);
                EXPECT_EQ(r.quality, core::kLowestLimitedQuality);
                EXPECT_LT(r.width, picture.width);
                EXPECT_NEAR(static_cast<double>(r.width) / r.height,
                            static_cast<double>(picture.width) / picture.height, 0.05);
            }
        }
    }
}

TEST(SizeLimit, LosslessOutputShrinksOrNothingIsChosen) {
    const Picture noise = MakePicture("noise", 320, 240);
    struct Row {
        uint64_t limit;
        bool mayShrink;
        bool fits;
    };
    // Pure noise does not compress: about 230 KB as a PNG.
    const std::array<Row, 4> rows = {{{5 * 1024, true, true},
                                      {100 * 1024, true, true},
                                      {2048 * 1024, true, true},
                                      {100 * 1024, false, false}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.limit) + (row.mayShrink ? " may shrink" : " fixed size"));
        CountingEncoder encoder{noise, false};
        SizeLimitRequest request{row.limit, false, 85, noise.width, noise.height, row.mayShrink};
        const SizeLimitResult r = FitWithinLimit(
            request, [&](int q, unsigned w, unsigned h) { return encoder(q, w, h); });
        ASSERT_FALSE(r.error);
        EXPECT_EQ(r.fits, row.fits);
        if (!r.fits) {
            EXPECT_TRUE(r.bytes.empty());
            EXPECT_EQ(r.encodes, 1);  // one size, no qualities to try
            continue;
        }
        EXPECT_LE(r.bytes.size(), row.limit);
        EXPECT_EQ(r.shrunk(), row.limit < 2048 * 1024);
    }
}

TEST(SizeLimit, FixedSizeSearchesOnlyUpToTheQualityAskedFor) {
    // A square texture: quality at most 75, never a smaller picture.
    const Picture photo = MakePicture("photo", 256, 256);
    for (const uint64_t limit : {uint64_t{6 * 1024}, uint64_t{1024}}) {
        SCOPED_TRACE(limit);
        CountingEncoder encoder{photo, true};
        SizeLimitRequest request{limit, true, 75, photo.width, photo.height, false};
        const SizeLimitResult r = FitWithinLimit(
            request, [&](int q, unsigned w, unsigned h) { return encoder(q, w, h); });
        ASSERT_FALSE(r.error);
        EXPECT_LE(r.encodes, 8);
        for (const auto& [key, size] : encoder.sizes) {
            EXPECT_LE(key.first, 75);
            EXPECT_EQ(key.second, 256u);
        }
        if (r.fits) {
            EXPECT_LE(r.bytes.size(), limit);
        } else {
            // Only when even quality 20 is too big.
            EXPECT_GT(encoder.sizes.at({core::kLowestLimitedQuality, 256u}), limit);
        }
    }
}

TEST(SizeLimit, AnEncoderFailureEndsTheSearch) {
    int calls = 0;
    const SizeLimitResult r = FitWithinLimit(
        SizeLimitRequest{1000, true, 85, 10, 10, true}, [&](int q, unsigned, unsigned) {
            ++calls;
            if (q == 85) return Encoding{std::vector<uint8_t>(5000), {}};
            return Encoding{{}, core::Error::OutOfMemory()};
        });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(r.error.code(), core::Error::Code::OutOfMemory);
    EXPECT_FALSE(r.fits);
}

}  // namespace
