// Small files that once made a reader allocate or work far beyond what their data justifies:
// headers claiming huge pictures over a few bytes of data, small frames on huge screens,
// interlaced files, many progressive scans, large pictures embedded in metafiles. Each is built
// here, so the replay test (imgdll_reader_budgets_test.cpp) and the benchmark
// (bench/reader_budget_inputs.cpp) read the same bytes.
#pragma once

#include "reader_findings.h"

#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace reader_budget {

using reader_findings::Bytes;

// Which readers take the file.
enum class Format { kTiff, kJpeg, kGif, kPng, kWmf };

struct Input {
    std::string name;
    Format format;
    std::vector<uint8_t> bytes;
    // Whether the readers give a picture (its data can hold it, at a cost within the budgets)
    // or refuse the file.
    bool decodes;
};

// zlib data of `count` zero bytes, compressed as well as zlib can, without holding them.
inline std::vector<uint8_t> ZlibOfZeros(uint64_t count) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::vector<uint8_t> zeros(1 << 16, 0);
    std::vector<uint8_t> out;
    uint8_t chunk[1 << 14];
    for (;;) {
        const uint64_t take = count < zeros.size() ? count : zeros.size();
        count -= take;
        stream.next_in = zeros.data();
        stream.avail_in = static_cast<uInt>(take);
        const int flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            stream.next_out = chunk;
            stream.avail_out = sizeof chunk;
            result = deflate(&stream, flush);
            out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
        if (result == Z_STREAM_END) break;
    }
    deflateEnd(&stream);
    return out;
}

// ---- TIFF -----------------------------------------------------------------------------------

// One strip or one tile holding `data`, for a picture of side x side pixels.
inline std::vector<uint8_t> TiffOneStrile(uint32_t side, uint16_t samples, bool tiled,
                                          const std::vector<uint8_t>& data) {
    const uint16_t entries = tiled ? 11 : 10;
    const uint32_t dataAt = 8 + 2 + entries * 12u + 4;
    const uint16_t photometric = samples == 3 ? 2 : 1;
    Bytes b;
    b.Raw("49492a00 08000000").U16(entries);
    b.TiffEntry(256, 4, 1, side).TiffEntry(257, 4, 1, side).TiffEntry(258, 3, 1, 8);
    b.TiffEntry(259, 3, 1, 8).TiffEntry(262, 3, 1, photometric);
    if (tiled) {
        b.TiffEntry(277, 3, 1, samples).TiffEntry(284, 3, 1, 1);
        b.TiffEntry(322, 4, 1, side).TiffEntry(323, 4, 1, side);
        b.TiffEntry(324, 4, 1, dataAt).TiffEntry(325, 4, 1, static_cast<uint32_t>(data.size()));
    } else {
        b.TiffEntry(273, 4, 1, dataAt).TiffEntry(277, 3, 1, samples).TiffEntry(278, 4, 1, side);
        b.TiffEntry(279, 4, 1, static_cast<uint32_t>(data.size())).TiffEntry(284, 3, 1, 1);
    }
    b.U32(0).Append(data);
    return b;
}

// ---- JPEG -----------------------------------------------------------------------------------

// A flat grey picture written by libjpeg: arithmetic or Huffman coded, progressive with a scan
// script of `scans` scans (one DC scan, then single-coefficient AC scans by successive
// approximation), or baseline when `scans` is 0.
inline std::vector<uint8_t> FlatGreyJpeg(unsigned side, bool arithmetic, int scans) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = side;
    cinfo.image_height = side;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    cinfo.arith_code = arithmetic ? TRUE : FALSE;
    cinfo.optimize_coding = arithmetic ? FALSE : TRUE;
    std::vector<jpeg_scan_info> script;
    if (scans > 0) {
        script.push_back({1, {0}, 0, 0, 0, 0});
        for (int k = 1; k <= 63 && static_cast<int>(script.size()) < scans; ++k) {
            for (int al = 7; al >= 0 && static_cast<int>(script.size()) < scans; --al) {
                script.push_back({1, {0}, k, k, al == 7 ? 0 : al + 1, al});
            }
        }
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(side, 128);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.next_scanline < cinfo.image_height) jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// The same file with its frame header claiming side x side pixels.
inline std::vector<uint8_t> ClaimingSide(std::vector<uint8_t> jpeg, uint16_t side) {
    for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
        // SOF0, SOF2, SOF9, SOF10: length, precision, height, width.
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2 || jpeg[i + 1] == 0xC9 ||
                                jpeg[i + 1] == 0xCA)) {
            for (const size_t at : {i + 5, i + 7}) {
                jpeg[at] = static_cast<uint8_t>(side >> 8);
                jpeg[at + 1] = static_cast<uint8_t>(side & 0xFF);
            }
            break;
        }
    }
    return jpeg;
}

// The same file with `count` zero bytes more at the end of its coded data, before EOI: data
// the decoder may read, which lets a claim pass the least-data check.
inline std::vector<uint8_t> PaddedBeforeEnd(std::vector<uint8_t> jpeg, size_t count) {
    jpeg.insert(jpeg.end() - 2, count, 0);
    return jpeg;
}

// ---- PNG ------------------------------------------------------------------------------------

// A side x side 1-bit grey interlaced PNG of one colour, its seven passes compressed by zlib.
inline std::vector<uint8_t> InterlacedOneBitPng(uint32_t side) {
    uint64_t raw = 0;
    static constexpr uint32_t kStartX[7] = {0, 4, 0, 2, 0, 1, 0}, kStepX[7] = {8, 8, 4, 4, 2, 2, 1};
    static constexpr uint32_t kStartY[7] = {0, 0, 4, 0, 2, 0, 1}, kStepY[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < 7; ++pass) {
        const uint64_t columns = (side - kStartX[pass] + kStepX[pass] - 1) / kStepX[pass];
        const uint64_t rows = (side - kStartY[pass] + kStepY[pass] - 1) / kStepY[pass];
        if (columns > 0) raw += rows * (1 + (columns + 7) / 8);
    }
    return Bytes()
        .Append(reader_findings::PngHeader(side, side, 1, 0, 1))
        .PngChunk("IDAT", ZlibOfZeros(raw))
        .PngChunk("IEND", {});
}

// ---- GIF ------------------------------------------------------------------------------------

// A `frame` x `frame` interlaced frame of one colour on a `screen` x `screen` screen.
inline std::vector<uint8_t> InterlacedFrameOnScreen(uint16_t screen, uint16_t frame) {
    Bytes b;
    b.Text("GIF89a").U16(screen).U16(screen).U8(0x80).U8(0).U8(0).Raw("000000 ffffff");
    b.Text(",").U16(0).U16(0).U16(frame).U16(frame).U8(0x40);
    // LZW, minimum code size 2: clear, index 1, end.
    return b.Raw("02 02 4c01 00 3b");
}

// ---- WMF ------------------------------------------------------------------------------------

// A packed 8-bit RLE DIB claiming side x side pixels whose data ends every row at once.
inline std::vector<uint8_t> RleDibOfEmptyRows(int32_t side, size_t dataBytes) {
    Bytes b;
    b.U32(40).U32(static_cast<uint32_t>(side)).U32(static_cast<uint32_t>(side)).U16(1).U16(8);
    b.U32(1).U32(static_cast<uint32_t>(dataBytes)).U32(0).U32(0).U32(2).U32(0);
    b.U32(0x00FF0000).U32(0x000000FF);
    std::vector<uint8_t> data;
    for (int32_t row = 0; row < side && data.size() + 4 <= dataBytes; ++row) {
        data.push_back(0);
        data.push_back(0);
    }
    data.push_back(0);
    data.push_back(1);
    data.resize(dataBytes, 0);
    return b.Append(data);
}

// A metafile of `brushes` pattern brushes, each a large RLE picture, each selected and painted
// over the picture; then the same picture drawn once with StretchDIB.
inline std::vector<uint8_t> WmfWithLargePictures(int brushes, bool stretch) {
    const std::vector<uint8_t> dib = RleDibOfEmptyRows(16383, 66000);
    Bytes b;
    b.Append(reader_findings::WmfHeader(static_cast<uint16_t>(brushes + 1)));
    b.Raw("05000000 0c02 6400 6400");  // SetWindowExt 100 x 100
    for (int i = 0; i < brushes; ++i) {
        b.U32(static_cast<uint32_t>(3 + 2 + dib.size() / 2)).U16(0x0142).U16(5).U16(0);
        b.Append(dib);
        b.U32(4).U16(0x012D).U16(static_cast<uint16_t>(i));                    // SelectObject
        b.U32(9).U16(0x061D).U32(0x00F00021).U16(100).U16(100).U16(0).U16(0);  // PatBlt PATCOPY
    }
    if (stretch) {
        // StretchDIB: rop, usage, source h, w, y, x, destination h, w, y, x, then the DIB.
        b.U32(static_cast<uint32_t>(3 + 2 + 1 + 8 + dib.size() / 2)).U16(0x0F43);
        b.U32(0x00CC0020).U16(0).U16(16383).U16(16383).U16(0).U16(0);
        b.U16(100).U16(100).U16(0).U16(0).Append(dib);
    }
    return b.Raw("03000000 0000");
}

// The size metafiles are drawn at, as a batch run draws them.
constexpr unsigned kWmfSide = 256;

// ---- The table ------------------------------------------------------------------------------

inline std::vector<Input> Inputs() {
    constexpr uint16_t kSide = 16384;
    return {
        {"tiff-grey-16384-one-8-byte-deflate-strip", Format::kTiff,
         TiffOneStrile(kSide, 1, false, reader_findings::Hex("789c 0300 0000 0001")), false},
        {"tiff-rgb-16384-one-8-byte-deflate-strip", Format::kTiff,
         TiffOneStrile(kSide, 3, false, reader_findings::Hex("789c 0300 0000 0001")), false},
        {"tiff-grey-16384-one-8-byte-deflate-tile", Format::kTiff,
         TiffOneStrile(kSide, 1, true, reader_findings::Hex("789c 0300 0000 0001")), false},
        // A real picture in one tall strip: it decodes, in short bands.
        {"tiff-grey-8192-one-deflate-strip-of-real-data", Format::kTiff,
         TiffOneStrile(8192, 1, false, ZlibOfZeros(uint64_t{8192} * 8192)), true},
        // The coefficients of 16384 x 16384 (512 MiB) are more than a file of this size is
        // allowed.
        {"jpeg-arithmetic-progressive-claiming-16384", Format::kJpeg,
         PaddedBeforeEnd(ClaimingSide(FlatGreyJpeg(16, true, 10), kSide), 64), false},
        {"jpeg-arithmetic-progressive-500-scans-claiming-16384", Format::kJpeg,
         ClaimingSide(FlatGreyJpeg(16, true, 500), kSide), false},
        // Coefficients within the budget, but more scans than 7 KB may hold for its blocks.
        {"jpeg-arithmetic-progressive-500-scans-claiming-2048", Format::kJpeg,
         ClaimingSide(FlatGreyJpeg(16, true, 500), 2048), false},
        {"jpeg-huffman-progressive-500-scans-2048", Format::kJpeg, FlatGreyJpeg(2048, false, 500),
         false},
        // Arithmetic coding has no least size (a real flat 16384 x 16384 file is 125 bytes):
        // one pass over the blocks, a reduced read holding only the reduced picture.
        {"jpeg-arithmetic-baseline-claiming-16384", Format::kJpeg,
         ClaimingSide(FlatGreyJpeg(16, true, 0), kSide), true},
        {"gif-interlaced-1x1-frame-on-16383-screen", Format::kGif,
         InterlacedFrameOnScreen(16383, 1), true},
        {"png-1-bit-16000-interlaced", Format::kPng, InterlacedOneBitPng(16000), true},
        // Pattern brushes too large to show are grey; a picture beyond the budget refuses the
        // metafile.
        {"wmf-2-pattern-brushes-of-16383-rle", Format::kWmf, WmfWithLargePictures(2, false), true},
        {"wmf-4-pattern-brushes-of-16383-rle", Format::kWmf, WmfWithLargePictures(4, false), true},
        {"wmf-stretched-16383-rle-picture", Format::kWmf, WmfWithLargePictures(0, true), false},
    };
}

}  // namespace reader_budget
