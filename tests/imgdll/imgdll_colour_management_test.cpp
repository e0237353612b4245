// Colour management of the readers: the profile a file embeds is applied, the result is what
// lcms2's own transicc gives, CMYK goes through a profile, and a damaged profile is ignored.
#include "codec_test_support.h"
#include "colour/source_colours.h"
#include "colour/srgb_transform.h"
#include "colour_test_support.h"
#include "netpbm_test_support.h"
#include "tiff_test_support.h"

#include <gtest/gtest.h>

#include <climits>

namespace codec_test {
namespace {

constexpr unsigned kPatch = 16;  // one colour per 16 x 16 block: whole JPEG MCUs

using Colour = std::array<int, 3>;

// Patches side by side, each `channels` samples of one colour.
std::vector<uint8_t> Patches(const std::vector<std::vector<uint8_t>>& colours) {
    // The first colour sets the channel count, so the list must not be empty and all its colours
    // must have the same length.
    const size_t channels = colours.front().size();
    const size_t width = colours.size() * kPatch;
    std::vector<uint8_t> samples(width * kPatch * channels);
    for (size_t y = 0; y < kPatch; ++y) {
        for (size_t x = 0; x < width; ++x) {
            for (size_t c = 0; c < channels; ++c) {
                // x / kPatch selects the patch. With two colours the picture is 32 wide, and
                // column 20 belongs to colour 1.
                samples[(y * width + x) * channels + c] = colours[x / kPatch][c];
            }
        }
    }
    return samples;
}

// The centre of patch i of a picture read at `width` (patches may be reduced).
Colour PatchCentre(const Decoded& picture, size_t i, size_t patches, size_t channels = 3) {
    // The patch size is taken from the width actually decoded, so the same call fits full and
    // reduced pictures. For a picture 16 wide with two patches, side is 8 and the centre of patch
    // 1 is x = 12, y = 4. Sampling in the middle keeps clear of the edges, where lossy coding and
    // scaling mix neighbours.
    const size_t side = picture.width / patches;
    const size_t at = ((side / 2) * picture.width + i * side + side / 2) * channels;
    return {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

std::string Show(const Colour& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

bool Near(const Colour& a, const Colour& b, int tolerance) {
    // The tolerance applies to each channel separately, not to a sum or distance over the three.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    }
    return true;
}

std::vector<uint8_t> ProfileBytes(const std::string& name) {
    return FileBytes(kColordProfiles / name);
}

// These three wrappers fix the size argument at 8 so that the reduced readers have the same
// parameters as the full ones and fit into one table of cases.
ImgHandle ReadJpegReduced(const char* file, unsigned* width, unsigned* height) {
    return ImgReadJpegReduced(file, width, height, 8);
}
ImgHandle ReadPngReduced(const char* file, unsigned* width, unsigned* height) {
    return ImgReadPngReduced(file, width, height, 8);
}
ImgHandle ReadTiffReduced(const char* file, unsigned* width, unsigned* height) {
    return ImgReadTiffReduced(file, width, height, 8);
}

// How each format stores a picture of RGB (or grey) patches with a profile.
enum class Format { kJpeg, kPng, kPng16, kTiff };

struct Written {
    fs::path file;
    std::vector<uint8_t> stored;  // the samples as the file holds them (JPEG: after coding)
};

Written WritePatches(const ScratchDir& dir, Format format, const std::vector<uint8_t>& profile,
                     const std::vector<std::vector<uint8_t>>& colours) {
    const auto width = static_cast<unsigned>(colours.size() * kPatch);
    // The channel count of the first colour decides between a grey and an RGB file, for all
    // formats alike.
    const bool grey = colours.front().size() == 1;
    const std::vector<uint8_t> samples = Patches(colours);
    Written written;
    switch (format) {
        case Format::kJpeg:
            written.file = dir.File("patches.jpg");
            WriteColourJpeg(written.file,
                            {width, kPatch, grey ? 1 : 3, JCS_UNKNOWN, samples, profile});
            // JPEG coding shifts the values a little, so the samples are read back from the
            // finished file. Expectations built on them measure the colour conversion alone and
            // not the coding loss. The lossless formats below can use the input as it is.
            written.stored = StoredJpegSamples(written.file);
            break;
        case Format::kPng:
        case Format::kPng16:
            written.file = dir.File("patches.png");
            // Both PNG depths are fed the same 8-bit samples and share one file name, so a later
            // call replaces the earlier picture.
            WriteColourPng(written.file,
                           {width, kPatch, grey, format == Format::kPng16, samples, profile});
            written.stored = samples;
            break;
        case Format::kTiff: {
            written.file = dir.File("patches.tif");
            TiffFixture fixture;
            fixture.width = width;
            fixture.height = kPatch;
            fixture.samples = grey ? 1 : 3;
            fixture.samplesData = samples;
            fixture.iccProfile = profile;
            // An EXPECT and not an ASSERT, because a fatal GoogleTest assertion returns without a
            // value and so cannot be used in a function that returns one. A failed write is
            // reported here, and the read that follows fails too.
            EXPECT_TRUE(WriteTiffFixture(written.file.string(), fixture));
            written.stored = samples;
            break;
        }
    }
    return written;
}

Reader ReaderOf(Format format) {
    switch (format) {
        case Format::kJpeg: return ImgReadJpeg;
        case Format::kPng:
        case Format::kPng16: return ImgReadPng;
        case Format::kTiff: return ImgReadTiff;
    }
    // Not reached for the listed formats, each of which returns inside the switch.
    return nullptr;
}

class ColourManagement : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so each TEST_F below may take the profiles
    // for granted. The code point test uses a plain TEST since it needs no profile files.
    void SetUp() override {
        if (!fs::is_directory(kColordProfiles)) {
            GTEST_SKIP() << "colord's profiles not found in " << kColordProfiles
                         << " (Debian package colord-data)";
        }
    }
    // GoogleTest builds a new fixture for every test, so each has its own folder. Within one test
    // the same names are written again and again, which means a picture must be read before the
    // next one is made.
    ScratchDir m_dir;
};

// The profile swaps the primaries: red as stored is green once converted, in every reader,
// at full size and reduced.
TEST_F(ColourManagement, StoredRedComesOutGreenUnderSwappedProfile) {
    const std::vector<uint8_t> profile = ProfileBytes("SwappedRedAndGreen.icc");
    struct Case {
        const char* name;
        Format format;
        Reader reader;
    };
    const Case cases[] = {
        {"jpeg", Format::kJpeg, ImgReadJpeg},
        {"jpeg reduced", Format::kJpeg, ReadJpegReduced},
        {"png", Format::kPng, ImgReadPng},
        {"png reduced", Format::kPng, ReadPngReduced},
        {"png 16-bit", Format::kPng16, ImgReadPng},
        {"tiff", Format::kTiff, ImgReadTiff},
        {"tiff reduced", Format::kTiff, ReadTiffReduced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Blue is the control: the swap leaves it alone, so a reader that mixed up channels in
        // some other way would show there.
        const Written written = WritePatches(m_dir, c.format, profile, {{255, 0, 0}, {0, 0, 255}});
        const Decoded picture = Read(c.reader, written.file);
        ASSERT_TRUE(picture.ok()) << Outcome(picture);
        const Colour red = PatchCentre(picture, 0, 2), blue = PatchCentre(picture, 1, 2);
        // The limits are wide enough for coding loss yet far from both failures. A profile that is
        // ignored, or applied twice, leaves red near 255,0,0, which misses all of the first two
        // conditions.
        EXPECT_TRUE(red[0] < 40 && red[1] > 215 && red[2] < 40) << Show(red);
        EXPECT_TRUE(blue[0] < 40 && blue[1] < 40 && blue[2] > 215) << Show(blue);
    }
}

// A picture large enough to be converted by a second thread while it is decoded: every row,
// the last ones too, is converted exactly once (a row converted twice under the swapping
// profile would come out red again), at full size and reduced; a read cancelled midway fails
// cleanly and leaves the library usable.
TEST_F(ColourManagement, LargeJpegIsConvertedOnceInEveryRow) {
    constexpr unsigned kWidth = 1440, kHeight = 1040;  // 1.5 MP
    // The vector starts zeroed and the loop below never writes green, so the left half is pure red
    // and the right half pure blue.
    std::vector<uint8_t> samples(size_t{kWidth} * kHeight * 3);
    for (size_t pixel = 0; pixel < size_t{kWidth} * kHeight; ++pixel) {
        const bool left = pixel % kWidth < kWidth / 2;
        samples[pixel * 3] = left ? 255 : 0;
        samples[pixel * 3 + 2] = left ? 0 : 255;
    }
    const fs::path file = m_dir.File("large.jpg");
    WriteColourJpeg(
        file, {kWidth, kHeight, 3, JCS_UNKNOWN, samples, ProfileBytes("SwappedRedAndGreen.icc")});
    // The requested sizes lead to the scales noted beside them: 7/8 of 1440 is 1260, while 6/8
    // would be 1080 and fall short of 1200; 1/2 is 720, while 3/8 would be 540 and fall short of
    // 700. Each scale is a separate decode of the same file.
    const Reader readers[] = {
        ImgReadJpeg,
        [](const char* name, unsigned* width, unsigned* height) {
            return ImgReadJpegReduced(name, width, height, 1200);  // 7/8: 1260 x 910
        },
        [](const char* name, unsigned* width, unsigned* height) {
            return ImgReadJpegReduced(name, width, height, 700);  // 1/2
        },
    };
    for (const Reader reader : readers) {
        const Decoded picture = Read(reader, file);
        ASSERT_TRUE(picture.ok()) << Outcome(picture);
        for (size_t y = 0; y < picture.height; ++y) {
            // A quarter of the width is the middle of the red half: column 360 at full size, 315
            // at 7/8. One sample per row is enough, because the question is whether the row was
            // converted once, not how exactly.
            const uint8_t* row = picture.rgb.data() + y * picture.width * 3;
            const Colour red = {row[picture.width / 4 * 3], row[picture.width / 4 * 3 + 1],
                                row[picture.width / 4 * 3 + 2]};
            // Fatal, so a fault that affects many rows is reported for the first of them and not a
            // thousand times.
            ASSERT_TRUE(red[0] < 40 && red[1] > 215 && red[2] < 40)
                << "row " << y << " of " << picture.height << ": " << Show(red);
        }
    }
    {
        // The inner block limits the probe's lifetime: it is gone before the final read, which has
        // to run to the end to show that the cancelled one left nothing broken behind.
        ProgressProbe probe(/*stop=*/20);
        unsigned width = 0, height = 0;
        EXPECT_EQ(ImgReadJpeg(file.string().c_str(), &width, &height), nullptr);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_CANCELLED);
    }
    EXPECT_TRUE(Read(ImgReadJpeg, file).ok());
}

// The newer formats, made from a tagged PNG by their own encoders (each keeps the profile):
// stored red comes out green there too.
TEST_F(ColourManagement, StoredRedComesOutGreenInNewerFormats) {
    // This PNG is the common source for all the encoders, so the file each tool produces starts
    // from the same two patches and the same profile.
    WriteColourPng(m_dir.File("source.png"),
                   {2 * kPatch, kPatch, false, false, Patches({{255, 0, 0}, {0, 0, 255}}),
                    ProfileBytes("SwappedRedAndGreen.icc")});
    const std::string png = Quoted(m_dir.File("source.png"));
    struct Case {
        const char* name;
        const char* tool;
        std::string arguments;  // the output file follows
        Reader reader;
    };
    const std::string icc = Quoted(kColordProfiles / "SwappedRedAndGreen.icc");
    // The output path is appended last, which is why some argument strings end in -o and others do
    // not. The case name doubles as the file extension. avifenc is given the profile explicitly,
    // the others take it from the PNG.
    const Case cases[] = {
        {"webp", "/usr/bin/cwebp", "-quiet -lossless -metadata icc " + png + " -o", ImgReadWebp},
        {"heic", "/usr/bin/heif-enc", "-q 95 " + png + " -o", ImgReadHeif},
        {"avif", "/usr/bin/avifenc", "--min 0 --max 10 --icc " + icc + " " + png, ImgReadHeif},
        {"jxl", "/usr/bin/cjxl", "--quiet -d 0 " + png, ImgReadJxl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!ToolInstalled(c.tool)) {
            std::printf("skipped: %s is not installed\n", c.tool);
            // A missing encoder drops its own format only; GTEST_SKIP would end the test for the
            // remaining ones as well.
            continue;
        }
        const fs::path file = m_dir.File(std::string("swapped.") + c.name);
        ASSERT_TRUE(RunTool(c.tool, c.arguments + " " + Quoted(file) + " >/dev/null 2>&1"));
        const Decoded picture = Read(c.reader, file);
        ASSERT_TRUE(picture.ok()) << Outcome(picture);
        const Colour red = PatchCentre(picture, 0, 2), blue = PatchCentre(picture, 1, 2);
        // The same loose limits as for the older formats, since the heic and avif files are not
        // stored losslessly here.
        EXPECT_TRUE(red[0] < 40 && red[1] > 215 && red[2] < 40) << Show(red);
        EXPECT_TRUE(blue[0] < 40 && blue[1] < 40 && blue[2] > 215) << Show(blue);
    }
}

// Saturated and ordinary colours of wide spaces, and grey through a grey profile, match
// transicc's conversion within 2 levels, from the samples each file stores.
TEST_F(ColourManagement, ConvertedColoursMatchTransicc) {
    if (!fs::exists(kTransicc)) GTEST_SKIP() << kTransicc << " not found (liblcms2-utils)";
    const fs::path greyProfile = m_dir.File("linear-grey.icc");
    WriteBytes(greyProfile, LinearGreyProfile());
    const std::vector<std::vector<uint8_t>> rgb = {
        {0, 255, 0}, {0, 180, 40}, {255, 0, 0}, {200, 120, 60}, {128, 128, 128}, {255, 255, 255}};
    const std::vector<std::vector<uint8_t>> grey = {{0}, {64}, {128}, {200}, {255}};
    // The cases point at the colour lists instead of copying them, so both lists must live as long
    // as the table does.
    struct Case {
        Format format;
        fs::path profile;
        const std::vector<std::vector<uint8_t>>* colours;
    };
    const Case cases[] = {
        {Format::kPng, kColordProfiles / "AdobeRGB1998.icc", &rgb},
        {Format::kPng16, kColordProfiles / "AdobeRGB1998.icc", &rgb},
        {Format::kTiff, kColordProfiles / "AdobeRGB1998.icc", &rgb},
        {Format::kJpeg, kColordProfiles / "AdobeRGB1998.icc", &rgb},
        {Format::kPng, kColordProfiles / "ProPhotoRGB.icc", &rgb},
        {Format::kJpeg, kColordProfiles / "ProPhotoRGB.icc", &rgb},
        {Format::kPng, greyProfile, &grey},
        {Format::kJpeg, greyProfile, &grey},
        {Format::kTiff, greyProfile, &grey},
    };
    for (const Case& c : cases) {
        // A scoped enum has no text form of its own, hence the number. It follows the declaration
        // order: 0 is JPEG, 1 PNG, 2 16-bit PNG and 3 TIFF.
        SCOPED_TRACE(c.profile.filename().string() + " in format " +
                     std::to_string(static_cast<int>(c.format)));
        const Written written = WritePatches(m_dir, c.format, FileBytes(c.profile), *c.colours);
        const size_t patches = c.colours->size();
        const size_t channels = c.colours->front().size();
        std::vector<std::vector<double>> stored;
        for (size_t i = 0; i < patches; ++i) {
            // The middle of patch i in the stored samples, always at full size. With six RGB
            // patches the row is 96 wide, so patch 2 is at (8 * 96 + 2 * 16 + 8) * 3 = 2424.
            const size_t at =
                ((kPatch / 2) * patches * kPatch + i * kPatch + kPatch / 2) * channels;
            stored.emplace_back(written.stored.begin() + at,
                                written.stored.begin() + at + channels);
        }
        const std::vector<Colour> expected = TransiccSrgb(m_dir.path(), c.profile, stored);
        // Guards the indexing below: if transicc fails or prints something unexpected, the test
        // should stop here and not compare against entries that do not exist.
        ASSERT_EQ(expected.size(), patches);
        const Decoded picture = Read(ReaderOf(c.format), written.file);
        ASSERT_TRUE(picture.ok()) << Outcome(picture);
        for (size_t i = 0; i < patches; ++i) {
            // The default of three channels holds for the grey files too, as the readers hand out
            // RGB whatever the file stores.
            const Colour got = PatchCentre(picture, i, patches);
            EXPECT_TRUE(Near(got, expected[i], 2))
                << "patch " << i << ": " << Show(got) << ", transicc " << Show(expected[i]);
        }
    }
}

// CMYK and YCCK JPEGs and CMYK TIFFs go through their own profile, or without one through the
// suite's; both as transicc converts the stored inks.
TEST_F(ColourManagement, CmykMatchesTransiccWithAndWithoutProfile) {
    if (!fs::exists(kTransicc)) GTEST_SKIP() << kTransicc << " not found (liblcms2-utils)";
    const fs::path suiteProfile = fs::path(IMGDLL_CMYK_PROFILE);
    ASSERT_TRUE(fs::exists(suiteProfile)) << suiteProfile;
    const fs::path ownProfile = m_dir.File("corners.icc");
    WriteBytes(ownProfile, CornerCmykProfile());
    // Written as amounts of ink, 0 for none and 255 for full, in the order cyan, magenta, yellow,
    // black. The list runs from bare paper to all four inks at once.
    const std::vector<std::vector<uint8_t>> inks = {{0, 0, 0, 0},     {255, 0, 0, 0},
                                                    {0, 255, 255, 0}, {0, 0, 0, 255},
                                                    {60, 40, 40, 20}, {255, 255, 255, 255}};
    struct Case {
        const char* name;
        bool tiff;
        J_COLOR_SPACE stored;
        bool embed;
    };
    const Case cases[] = {
        {"cmyk jpeg, own profile", false, JCS_CMYK, true},
        {"cmyk jpeg, no profile", false, JCS_CMYK, false},
        {"ycck jpeg, own profile", false, JCS_YCCK, true},
        {"ycck jpeg, no profile", false, JCS_YCCK, false},
        {"cmyk tiff, own profile", true, JCS_CMYK, true},
        {"cmyk tiff, no profile", true, JCS_CMYK, false},
    };
    const size_t patches = inks.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile transicc is given must be the one the reader is expected to use: the
        // embedded one if there is one, the suite's otherwise. An empty vector below means that
        // nothing is embedded.
        const fs::path profile = c.embed ? ownProfile : suiteProfile;
        const std::vector<uint8_t> embedded =
            c.embed ? FileBytes(ownProfile) : std::vector<uint8_t>{};
        fs::path file;
        std::vector<uint8_t> stored;
        bool inverted = false;
        if (c.tiff) {
            file = m_dir.File("inks.tif");
            TiffFixture fixture;
            fixture.width = static_cast<uint32_t>(patches * kPatch);
            fixture.height = kPatch;
            fixture.samples = 4;
            fixture.cmyk = true;
            // The TIFF stores ink amounts directly, so the input is also what the file holds and
            // inverted stays false.
            fixture.samplesData = stored = Patches(inks);
            fixture.iccProfile = embedded;
            ASSERT_TRUE(WriteTiffFixture(file.string(), fixture));
        } else {
            // Adobe's way, which libjpeg follows: 0 is full ink.
            std::vector<std::vector<uint8_t>> invertedInks = inks;
            for (auto& colour : invertedInks) {
                // 60 becomes 195, and the flag set below makes the percentage loop turn it back
                // after the samples are read from the file.
                for (auto& ink : colour) ink = static_cast<uint8_t>(255 - ink);
            }
            file = m_dir.File("inks.jpg");
            WriteColourJpeg(file, {static_cast<unsigned>(patches * kPatch), kPatch, 4, c.stored,
                                   Patches(invertedInks), embedded});
            stored = StoredJpegSamples(file);
            inverted = true;
        }
        std::vector<std::vector<double>> percent;
        for (size_t i = 0; i < patches; ++i) {
            const size_t at = ((kPatch / 2) * patches * kPatch + i * kPatch + kPatch / 2) * 4;
            std::vector<double> colour;
            for (size_t k = 0; k < 4; ++k) {
                const int ink = inverted ? 255 - stored[at + k] : stored[at + k];
                // transicc expects inks in percent, where 100 is full: an ink of 60 becomes 23.5.
                // For JPEG the inversion has to be undone first, or paper white would be handed
                // over as four full inks.
                colour.push_back(ink * 100.0 / 255.0);
            }
            percent.push_back(colour);
        }
        const std::vector<Colour> expected = TransiccSrgb(m_dir.path(), profile, percent);
        ASSERT_EQ(expected.size(), patches);
        const Decoded picture = Read(c.tiff ? ImgReadTiff : ImgReadJpeg, file);
        ASSERT_TRUE(picture.ok()) << Outcome(picture);
        for (size_t i = 0; i < patches; ++i) {
            const Colour got = PatchCentre(picture, i, patches);
            EXPECT_TRUE(Near(got, expected[i], 2))
                << "patch " << i << ": " << Show(got) << ", transicc " << Show(expected[i]);
        }
    }
}

// A damaged profile, or one that does not describe the samples, is ignored without an error:
// the picture reads as if untagged.
TEST_F(ColourManagement, UnusableProfileIsIgnored) {
    const std::vector<uint8_t> adobe = ProfileBytes("AdobeRGB1998.icc");
    // The code below reads the tag count at byte 128 and cuts the profile in half, so a tiny or
    // missing file must stop the test first.
    ASSERT_GT(adobe.size(), 300u);
    // Header and tag table intact, every tag's data zeroed: only reading the tags shows it.
    std::vector<uint8_t> zeroedTags = adobe;
    // An ICC profile has a 128-byte header, then the number of tags as a big-endian 32-bit value,
    // then 12 bytes per tag.
    const size_t tagCount =
        size_t{adobe[128]} << 24 | adobe[129] << 16 | adobe[130] << 8 | adobe[131];
    // Zeroing starts right behind the tag table. With 10 tags that would be byte 132 + 120 = 252.
    // The profile keeps its length and its list of tags, so checks on those alone let it through.
    std::fill(zeroedTags.begin() + static_cast<std::ptrdiff_t>(132 + 12 * tagCount),
              zeroedTags.end(), 0);
    // Half the bytes are gone, but the length recorded in the header is still that of the whole
    // profile.
    const std::vector<uint8_t> truncated(adobe.begin(), adobe.begin() + adobe.size() / 2);
    const std::vector<uint8_t> garbage(600, 0xA5);
    struct Case {
        const char* name;
        std::vector<uint8_t> profile;
        bool grey;
    };
    const Case cases[] = {
        {"tags zeroed", zeroedTags, false},
        {"truncated", truncated, false},
        {"garbage", garbage, false},
        {"rgb profile on grey samples", adobe, true},
    };
    for (const Case& c : cases) {
        for (const Format format : {Format::kJpeg, Format::kPng, Format::kTiff}) {
            SCOPED_TRACE(std::string(c.name) + " in format " +
                         std::to_string(static_cast<int>(format)));
            const std::vector<std::vector<uint8_t>> colours =
                c.grey ? std::vector<std::vector<uint8_t>>{{30}, {200}}
                       : std::vector<std::vector<uint8_t>>{{0, 255, 0}, {200, 120, 60}};
            const Written written = WritePatches(m_dir, format, c.profile, colours);
            const Decoded picture = Read(ReaderOf(format), written.file);
            ASSERT_TRUE(picture.ok()) << Outcome(picture);
            for (size_t i = 0; i < colours.size(); ++i) {
                const size_t channels = colours.front().size();
                // The literal 2 is the number of patches, so both colour lists above must keep
                // exactly two entries. Patch 1 is at pixel 8 * 32 + 16 + 8 = 280.
                const size_t at = ((kPatch / 2) * 2 * kPatch + i * kPatch + kPatch / 2) * channels;
                const uint8_t* s = &written.stored[at];
                const Colour asStored =
                    channels == 1 ? Colour{s[0], s[0], s[0]} : Colour{s[0], s[1], s[2]};
                // Exact, unlike the transicc comparisons: if the profile is ignored no conversion
                // takes place, so nothing may be rounded. This works for JPEG because the stored
                // samples were read after coding.
                EXPECT_EQ(Show(PatchCentre(picture, i, 2)), Show(asStored)) << "patch " << i;
            }
        }
    }
}

// Pictures described by code points (HEIF, AVIF): Display P3 as the published P3-to-sRGB matrix
// gives it, and the code points that mean sRGB leave the samples alone.
TEST(ColourCodePoints, ConvertAsTheirPrimariesAndTransferSay) {
    // The sRGB curve and its inverse, written out here so that the expected values do not come
    // from the library under test. Both have a straight piece near black and a power curve above
    // it.
    const auto srgbToLinear = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const auto linearToSrgb = [](double v) {
        // P3 colours can lie outside sRGB. For 10,240,30 the red sum is about 0.0037 - 0.1958 =
        // -0.19, which is clamped to 0; without that the power function would be given numbers
        // outside its range.
        v = std::clamp(v, 0.0, 1.0);
        return 255.0 * (v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
    };
    // Each row adds up to 1 within rounding, so neutral greys and white stay as they are and only
    // coloured pixels move.
    constexpr double kP3ToSrgb[3][3] = {
        {1.2249, -0.2247, 0.0}, {-0.0420, 1.0419, 0.0}, {-0.0197, -0.0786, 1.0979}};
    const std::vector<Colour> colours = {{200, 100, 50},  {90, 160, 210}, {128, 128, 128},
                                         {255, 255, 255}, {0, 0, 0},      {10, 240, 30}};
    for (const Colour& colour : colours) {
        SCOPED_TRACE(Show(colour));
        Colour expected{};
        for (int row = 0; row < 3; ++row) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += kP3ToSrgb[row][k] * srgbToLinear(colour[k]);
            expected[row] = static_cast<int>(std::lround(linearToSrgb(sum)));
        }
        std::array<uint8_t, 3> pixel = {static_cast<uint8_t>(colour[0]),
                                        static_cast<uint8_t>(colour[1]),
                                        static_cast<uint8_t>(colour[2])};
        imgdll::colour::SourceColours p3;
        // Code points from the CICP standard: primaries 12 are those of Display P3, and transfer
        // 13 is the sRGB curve. The two spaces therefore share the curve and differ in primaries
        // alone.
        p3.cicpPrimaries = 12;
        p3.cicpTransfer = 13;
        imgdll::colour::ConvertToSrgb(pixel.data(), 1, p3);
        // Two levels of slack cover the matrix, given to four decimals, and the rounding to 8
        // bits.
        EXPECT_TRUE(Near({pixel[0], pixel[1], pixel[2]}, expected, 2))
            << Show({pixel[0], pixel[1], pixel[2]}) << ", expected " << Show(expected);

        // A fresh copy is needed because ConvertToSrgb works in place and the first array already
        // holds converted values.
        std::array<uint8_t, 3> same = {static_cast<uint8_t>(colour[0]),
                                       static_cast<uint8_t>(colour[1]),
                                       static_cast<uint8_t>(colour[2])};
        imgdll::colour::SourceColours srgb;
        // Primaries 1 are those sRGB uses, so together with transfer 13 the source already is
        // sRGB. The comparison is exact: even a change of one level by rounding would count as a
        // failure.
        srgb.cicpPrimaries = 1;
        srgb.cicpTransfer = 13;
        imgdll::colour::ConvertToSrgb(same.data(), 1, srgb);
        EXPECT_EQ(Show({same[0], same[1], same[2]}), Show(colour));
    }
    // PQ's reference white (203 cd/m^2, code 0.58) becomes sRGB white.
    std::array<uint8_t, 3> white = {148, 148, 148};
    imgdll::colour::SourceColours pq;
    // Primaries 9 are BT.2020 and transfer 16 is PQ. The sample 148 is 0.58 * 255 rounded.
    pq.cicpPrimaries = 9;
    pq.cicpTransfer = 16;
    imgdll::colour::ConvertToSrgb(white.data(), 1, pq);
    EXPECT_GE(white[1], 250);
}

// One transform per source, shared: a batch of photos from one camera builds it once.
TEST_F(ColourManagement, TransformIsBuiltOncePerProfile) {
    const std::vector<uint8_t> adobe = ProfileBytes("AdobeRGB1998.icc");
    const std::vector<uint8_t> prophoto = ProfileBytes("ProPhotoRGB.icc");
    using imgdll::colour::Samples;
    using imgdll::colour::TransformFromProfile;
    const auto first = TransformFromProfile(adobe, Samples::kRgb);
    ASSERT_NE(first, nullptr);
    // A fresh copy of the bytes has another address, so getting the same transform back shows that
    // profiles are matched by content. Holding the first result throughout keeps its address from
    // being reused, which makes the pointer comparisons meaningful.
    EXPECT_EQ(TransformFromProfile(std::vector<uint8_t>(adobe), Samples::kRgb), first);
    EXPECT_NE(TransformFromProfile(prophoto, Samples::kRgb), first);
    // A mismatch between profile and samples gives a null result and no error, so a caller has to
    // test for it before converting.
    EXPECT_EQ(TransformFromProfile(adobe, Samples::kCmyk), nullptr);  // RGB profile, CMYK samples
}

}  // namespace
}  // namespace codec_test
