// libtiff used directly by the tests to write small fixtures, and a reader of the PNM
// renderings that come with libtiff's test pictures.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace codec_test {

// Writes 8-bit TIFF files from samples held in memory and reads binary PNM images into 8-bit RGB.
// A fixture's fields become tags first, then its sample rows go out as tiles or as scanlines
// grouped into strips, and the result tells whether the file could be opened and the writes
// succeeded. Reading does not involve libtiff: the header is parsed as text, then bitmaps, grey
// and colour are all expanded to three bytes per pixel. The two directions share no state.
struct TiffFixture {
    uint32_t width = 0, height = 0;
    uint16_t samples = 3;  // 1 grey, 3 RGB, 4 RGBA
    // Wins over samples when the photometric tag is chosen, and keeps the fourth channel from
    // being declared as an extra sample.
    bool cmyk = false;     // 4 samples C M Y K (0 = no ink) instead of RGBA
    uint16_t extraSample = EXTRASAMPLE_UNASSALPHA;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint32_t rowsPerStrip = 8;
    // Must be a multiple of 16, since libtiff refuses other tile sizes when writing; rowsPerStrip
    // is then ignored.
    uint32_t tileSide = 0;  // tiled with square tiles when > 0
    uint16_t compression = COMPRESSION_NONE;
    // The writer indexes this without a length check, so it must hold the full product.
    std::vector<uint8_t> samplesData;  // width x height x samples, rows as stored
    std::vector<uint8_t> iccProfile;   // tag 34675 when not empty
};

inline bool WriteTiffFixture(const std::string& path, const TiffFixture& f) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, f.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, f.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, f.samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 f.cmyk ? PHOTOMETRIC_SEPARATED
                        : (f.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
    if (!f.iccProfile.empty()) {
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(f.iccProfile.size()),
                     f.iccProfile.data());
    }
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, f.orientation);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, f.compression);
    // The photometric tag accounts for one grey or three colour channels, so a second or fourth
    // one has to be declared. In CMYK all four samples are inks and nothing is extra.
    if ((f.samples == 4 && !f.cmyk) || f.samples == 2) {
        const uint16_t extra[1] = {f.extraSample};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const size_t rowBytes = size_t{f.width} * f.samples;
    bool ok = true;
    if (f.tileSide > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, f.tileSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, f.tileSide);
        std::vector<uint8_t> tile(size_t{f.tileSide} * f.tileSide * f.samples, 0);
        for (uint32_t ty = 0; ty < f.height; ty += f.tileSide) {
            for (uint32_t tx = 0; tx < f.width; tx += f.tileSide) {
                // Tiles at the right and bottom edges are filled partly; clearing pads them with
                // zeros instead of pixels left from the previous tile.
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t y = 0; y < f.tileSide && ty + y < f.height; ++y) {
                    // With width 20 and tileSide 16, the second tile starts at tx = 16 and copies
                    // x = 0 to 3.
                    for (uint32_t x = 0; x < f.tileSide && tx + x < f.width; ++x) {
                        for (uint16_t s = 0; s < f.samples; ++s) {
                            tile[(size_t{y} * f.tileSide + x) * f.samples + s] =
                                f.samplesData[(ty + y) * rowBytes + (tx + x) * f.samples + s];
                        }
                    }
                }
                // A failed write returns -1; &= remembers it while the remaining tiles are still
                // written.
                ok &= TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0) >= 0;
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, f.rowsPerStrip);
        for (uint32_t y = 0; y < f.height; ++y) {
            // The row is copied because TIFFWriteScanline takes a non-const buffer and the fixture
            // is const.
            std::vector<uint8_t> row(f.samplesData.begin() + y * rowBytes,
                                     f.samplesData.begin() + (y + 1) * rowBytes);
            ok &= TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
        }
    }
    TIFFClose(tiff);
    return ok;
}

struct Pnm {
    unsigned width = 0, height = 0;
    std::vector<uint8_t> rgb;  // scaled to 8 bits, grey and bitmaps expanded
};

// Binary PBM (P4, 1 = black), PGM (P5) and PPM (P6), maxval up to 65535.
inline std::optional<Pnm> ReadPnm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    auto number = [&in]() {
        unsigned value = 0;
        in >> std::ws;
        // Comment lines may stand before a number, several in a row, so whitespace is skipped
        // again after each.
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        in >> value;
        return value;
    };
    Pnm pnm;
    pnm.width = number();
    pnm.height = number();
    // A P4 header has no maxval; asking for one would consume pixel data.
    const unsigned maxval = magic == "P4" ? 1 : number();
    // Exactly one byte is taken, because the first pixel bytes may look like whitespace
    // themselves.
    in.get();  // the single whitespace before the data
    const size_t pixels = size_t{pnm.width} * pnm.height;
    if (magic == "P4") {
        // Bitmap rows are padded to whole bytes: a width of 10 takes 2 bytes.
        const size_t rowBytes = (pnm.width + 7) / 8;
        std::vector<uint8_t> bits(rowBytes * pnm.height);
        in.read(reinterpret_cast<char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
        for (unsigned y = 0; y < pnm.height; ++y) {
            for (unsigned x = 0; x < pnm.width; ++x) {
                // The leftmost pixel is the highest bit: x = 10 is found in byte 1 after a shift
                // by 5.
                const bool black = (bits[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
                for (int c = 0; c < 3; ++c) pnm.rgb.push_back(black ? 0 : 255);
            }
        }
        return pnm;
    }
    const unsigned channels = magic == "P6" ? 3 : 1;
    if ((magic != "P5" && magic != "P6") || maxval == 0) return std::nullopt;
    const unsigned bytesPerSample = maxval > 255 ? 2 : 1;
    std::vector<uint8_t> data(pixels * channels * bytesPerSample);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    for (size_t i = 0; i < pixels; ++i) {
        for (unsigned c = 0; c < 3; ++c) {
            const size_t s = i * channels + (channels == 3 ? c : 0);
            // Two-byte samples are stored with the high byte first.
            const unsigned v = bytesPerSample == 2 ? (data[s * 2] << 8 | data[s * 2 + 1]) : data[s];
            // Adding half of maxval rounds to nearest: v = 16 with maxval 31 gives 4095 / 31 =
            // 132, where plain division would give 131.
            pnm.rgb.push_back(static_cast<uint8_t>((v * 255 + maxval / 2) / maxval));
        }
    }
    return pnm;
}

}  // namespace codec_test
