// The in-memory encoders: for every output type the bytes an ImgEncode... call returns are the
// bytes its ImgWrite... counterpart puts on disk, and those are the bytes the writers produced
// before they were built on the encoders (the checksums below were taken from the writers of
// that time, on the same fixture).
#include "codec_test_support.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace codec_test;

// Neither side is a multiple of 8, so JPEG gets partial blocks at the right and bottom edges, and
// 24-bit BMP rows need padding to a multiple of four bytes: 67 * 3 = 201 becomes 204. A change to
// either size changes the encoded files, and with them the checksums below.
constexpr unsigned kWidth = 67;
constexpr unsigned kHeight = 43;

// A gradient with a deterministic ripple: every encoder has detail and flat parts to work on.
std::vector<uint8_t> Fixture() {
    std::vector<uint8_t> rgb(size_t{kWidth} * kHeight * 3);
    // The fixed seed and the defined wraparound of unsigned arithmetic give the same sequence on
    // every run. The state carries on from row to row, so the pixels also depend on the loop
    // order.
    uint32_t state = 12345;
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            uint8_t* p = &rgb[(size_t{y} * kWidth + x) * 3];
            // The gradients stop short of 255: at x = 66 red is 66 * 255 / 67 = 251, and at y = 42
            // green is 42 * 255 / 43 = 249.
            p[0] = static_cast<uint8_t>(x * 255 / kWidth);
            p[1] = static_cast<uint8_t>(y * 255 / kHeight);
            // The top four bits give 0 to 15, so blue runs from 128 to 188 in steps of 4 and fits
            // a byte.
            p[2] = static_cast<uint8_t>(128 + static_cast<int>(state >> 28) * 4);
        }
    }
    return rgb;
}

// 7 shares no factor with 16 or 256, so the indices go through every colour before repeating: 0,
// 7, 14, 5 and so on for 16. The 2881 pixels are enough to use all 256 entries. Above 256 colours
// the cast to a byte would lose bits.
std::vector<uint8_t> Indices(unsigned colours) {
    std::vector<uint8_t> indices(size_t{kWidth} * kHeight);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint8_t>((i * 7) % colours);
    return indices;
}

std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> Palette() {
    std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> palette{};
    for (unsigned i = 0; i < palette.size(); ++i) {
        // Blue wraps modulo 256 from entry 86 on, where 258 is stored as 2.
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                      static_cast<uint8_t>(i * 3), 0};
    }
    return palette;
}

// The XOR comes before the multiplication, which wraps modulo 2^64; swapping them gives a
// different hash and none of the stored checksums would match. Empty input returns the starting
// value.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// The returned vector is built while the lock still exists. The locals then go in reverse order,
// the lock before the handle's owner.
std::vector<uint8_t> Bytes(ImgHandle handle) {
    const imgdll::OwnedHandle owned(handle);
    const imgdll::HandleLock lock = owned.Lock();
    return {lock.begin(), lock.end()};
}

// Both callables capture the test's buffers by reference, so a case must not outlive them. A
// nonzero result from write means success.
struct Case {
    const char* name;
    // FNV-1a 64 of the file the writer wrote before the encoders existed; for PNG with info,
    // since the eXIf chunk is written once.
    uint64_t checksum;
    std::function<int(const char*)> write;
    std::function<ImgHandle()> encode;
};

// Two comparisons are needed because writers and encoders share code: the checksum catches a
// change that alters both alike, and the byte comparison catches one that makes them differ.
TEST(EncodeToMemory, EveryTypeEncodesTheBytesItsWriterWrites) {
    const ScratchDir dir;
    const std::vector<uint8_t> rgb = Fixture();
    const std::vector<uint8_t> idx256 = Indices(256);
    const std::vector<uint8_t> idx16 = Indices(16);
    const auto palette = Palette();
    // The smallest little-endian TIFF structure: an 8-byte header pointing to offset 8, a
    // directory with zero entries, and a zero offset for the next directory, 14 bytes in all.
    const std::vector<uint8_t> exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const ImgPictureInfo info = {exif.data(), exif.size()};
    const uint8_t* px = rgb.data();
    const ImgPaletteEntry* pal = palette.data();
    const std::vector<Case> cases = {
        {"jpeg q85", 0x5e0843046ad8ea92ull,
         [&](const char* f) { return ImgWriteJpeg(f, px, kWidth, kHeight, 85, 1, 0); },
         [&] { return ImgEncodeJpeg(px, kWidth, kHeight, 85, 0, nullptr); }},
        {"jpeg q40 progressive with info", 0x2ce2488d4d208e2bull,
         [&](const char* f) { return ImgWriteJpegWithInfo(f, px, kWidth, kHeight, 40, 1, &info); },
         [&] { return ImgEncodeJpeg(px, kWidth, kHeight, 40, 1, &info); }},
        {"png24", 0xab4999d60f007d05ull,
         [&](const char* f) { return ImgWritePng24(f, px, kWidth, kHeight, 0, 0); },
         [&] { return ImgEncodePng24(px, kWidth, kHeight, nullptr); }},
        {"png24 with info", 0xd7d8f140f0944029ull,
         [&](const char* f) { return ImgWritePng24WithInfo(f, px, kWidth, kHeight, &info); },
         [&] { return ImgEncodePng24(px, kWidth, kHeight, &info); }},
        {"png8", 0x819a4e1ed9051bb9ull,
         [&](const char* f) {
             return ImgWritePng8(f, idx256.data(), kWidth, kHeight, 256, pal, 0, 0);
         },
         [&] { return ImgEncodePng8(idx256.data(), kWidth, kHeight, 256, pal, nullptr); }},
        {"png8 with info", 0x5c5d63162da5e60dull,
         [&](const char* f) {
             return ImgWritePng8WithInfo(f, idx256.data(), kWidth, kHeight, 256, pal, &info);
         },
         [&] { return ImgEncodePng8(idx256.data(), kWidth, kHeight, 256, pal, &info); }},
        {"bmp24", 0xf705a0f4a4e19295ull,
         [&](const char* f) { return ImgWriteBmp24(f, px, kWidth, kHeight); },
         [&] { return ImgEncodeBmp24(px, kWidth, kHeight); }},
        {"bmp8", 0xdda9c75ec593c4f2ull,
         [&](const char* f) {
             return ImgWriteBmpIndexed(f, idx256.data(), kWidth, kHeight, 8, 256, pal);
         },
         [&] { return ImgEncodeBmpIndexed(idx256.data(), kWidth, kHeight, 8, 256, pal); }},
        {"bmp4", 0x03c8363e712f554bull,
         [&](const char* f) {
             // The indices are passed one per byte even at 4 bits per pixel, and idx16 keeps them
             // below 16 so that each fits.
             return ImgWriteBmpIndexed(f, idx16.data(), kWidth, kHeight, 4, 16, pal);
         },
         [&] { return ImgEncodeBmpIndexed(idx16.data(), kWidth, kHeight, 4, 16, pal); }},
        {"webp q70 with info", 0x60d17f8e066cd501ull,
         [&](const char* f) { return ImgWriteWebp(f, px, kWidth, kHeight, 70, &info); },
         [&] { return ImgEncodeWebp(px, kWidth, kHeight, 70, &info); }},
        {"avif q60", 0x1b906037601bf6dcull,
         [&](const char* f) { return ImgWriteAvif(f, px, kWidth, kHeight, 60, nullptr); },
         [&] { return ImgEncodeAvif(px, kWidth, kHeight, 60, nullptr); }},
    };
    // All cases write to the same path, so each file is read back before the next case runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.File("out");
        // A failed write ends the whole test, since there would be no valid file to compare; the
        // later mismatches only mark the case and let the loop go on.
        ASSERT_NE(c.write(file.c_str()), 0) << ImgGetLastError();
        const std::vector<uint8_t> written = FileBytes(file);
        EXPECT_EQ(Fnv1a(written), c.checksum);
        const std::vector<uint8_t> encoded = Bytes(c.encode());
        EXPECT_EQ(encoded, written);
    }
}

}  // namespace

namespace {

TEST(EncodeToMemory, BadArgumentsGiveNullAndTheWritersCode) {
    // 48 bytes, enough for 4x4 RGB and more than enough for 4x4 indices. The 20000-pixel WebP row
    // would need 60000, so that case relies on the size being rejected before any pixel is read.
    const std::vector<uint8_t> rgb(3 * 4 * 4, 0);
    const std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> palette{};
    // Each case spoils one argument and keeps the others plausible: 32 colours are what 5 bits can
    // address, so only the depth is wrong there.
    const std::vector<std::pair<const char*, std::function<ImgHandle()>>> cases = {
        {"jpeg without pixels", [] { return ImgEncodeJpeg(nullptr, 4, 4, 80, 0, nullptr); }},
        {"png24 of zero width", [&] { return ImgEncodePng24(rgb.data(), 0, 4, nullptr); }},
        {"png8 of 300 colours",
         [&] { return ImgEncodePng8(rgb.data(), 4, 4, 300, palette.data(), nullptr); }},
        {"bmp24 of zero height", [&] { return ImgEncodeBmp24(rgb.data(), 4, 0); }},
        {"bmp of 5 bits",
         [&] { return ImgEncodeBmpIndexed(rgb.data(), 4, 4, 5, 32, palette.data()); }},
        {"webp wider than the format",
         [&] { return ImgEncodeWebp(rgb.data(), 20000, 1, 80, nullptr); }},
        {"avif without pixels", [] { return ImgEncodeAvif(nullptr, 4, 4, 80, nullptr); }},
    };
    for (const auto& [name, encode] : cases) {
        SCOPED_TRACE(name);
        const imgdll::OwnedHandle encoded(encode());
        EXPECT_FALSE(encoded);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    }
}

}  // namespace
