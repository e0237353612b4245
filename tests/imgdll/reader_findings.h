// Inputs that once crashed, hung or over-allocated a reader, or that probe the same weak spots:
// truncated headers, huge declared sizes, lengths and offsets past the end, bad sub-blocks.
// imgdll_reader_findings_test.cpp replays every row through every reader. To add a finding, add one
// row: a name that says what the input does, and its bytes (Hex() of `xxd -p` output, or built
// with Bytes()). See docs/imgdll.md, "Fuzzing".
#pragma once

#include <zlib.h>

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reader_findings {

// Bytes from hex digits; spaces, newlines and anything else that is not a digit are skipped.
inline std::vector<uint8_t> Hex(std::string_view text) {
    // Digits pair up in reading order across any separators, so grouping is only for the reader:
    // "4949 2a00" and "49492a0 0" both give 49 49 2A 00. Text without digits gives an empty
    // vector. A "0x" prefix cannot be used, because its 0 counts as a digit while the x is
    // skipped, and the pairs after it shift by one digit.
    std::vector<uint8_t> bytes;
    // Holds the first digit of a pair until the second arrives. -1 means that none is waiting,
    // which cannot be mistaken for a digit, as those run from 0 to 15.
    int high = -1;
    for (const char c : text) {
        // The cast matters where char is signed: isxdigit() is undefined for negative values other
        // than EOF, and a byte above 0x7F would be one.
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        // Lower-casing first lets one formula serve both cases: 'F' becomes 'f', and 102 - 97 + 10
        // = 15.
        const int digit =
            std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = digit;
        } else {
            // The shift binds tighter than the bitwise or, so "4d" gives (4 << 4) | 13 = 64 + 13 =
            // 77, which is 0x4D.
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    // A digit still waiting in `high` is dropped, so "abc" gives the single byte AB. Keep the
    // number of digits even, or the last byte of an input goes missing.
    return bytes;
}

// A little-endian byte string built field by field.
class Bytes {
public:
    // Like the other appending methods, this returns the object itself, so a whole input can be
    // written as one chain, even on a temporary Bytes(). The reference is good only as long as
    // that temporary; the conversion to a vector at the end of the chain takes the bytes out in
    // time.
    Bytes& Raw(std::string_view hex) { return Append(Hex(hex)); }
    Bytes& Text(std::string_view text) {
        // The characters go in as they are, with no terminator and no length before them: "BM"
        // adds just 42 4D. A format that wants a length or padding needs it written as a separate
        // step.
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& U8(uint8_t v) {
        m_bytes.push_back(v);
        return *this;
    }
    // Low byte first, so 0x0300 is stored as 00 03. The bytes come from shifts and masks rather
    // than from the value's memory, so the result is the same on any host byte order.
    Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    // The low half goes first, and U16 orders the bytes within each half: 0x00CC0020 becomes 20 00
    // CC 00.
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    // High byte first, for formats such as PNG that store their numbers big-endian. Picking the
    // wrong variant changes the value without any error: 13 written by U32 and read as big-endian
    // is 0x0D000000.
    Bytes& U16Be(uint16_t v) { return U8(v >> 8).U8(v & 0xFF); }
    Bytes& U32Be(uint32_t v) { return U16Be(v >> 16).U16Be(v & 0xFFFF); }
    Bytes& Fill(size_t count, uint8_t v) {
        // The count comes first and the value second, as in vector::insert. Swapping the two still
        // compiles, and Fill(0, 48) adds nothing at all.
        m_bytes.insert(m_bytes.end(), count, v);
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& more) {
        // vector::insert forbids a source range inside the vector itself. That cannot arise
        // through a Bytes argument, because its conversion operator hands over a copy, so even
        // appending a builder to itself works.
        m_bytes.insert(m_bytes.end(), more.begin(), more.end());
        return *this;
    }
    // A PNG chunk with its length and a correct CRC, so that libpng looks at its contents.
    Bytes& PngChunk(std::string_view type, const std::vector<uint8_t>& data) {
        // The length counts the data alone, not the type or the CRC: 13 for an IHDR, written as 00
        // 00 00 0D. The whole chunk takes 12 bytes more than its data.
        U32Be(static_cast<uint32_t>(data.size()));
        // Taken after the length is written, because a PNG CRC leaves the length out and starts at
        // the type. It is an index and not a pointer, since the appends that follow may move the
        // buffer.
        const size_t crcFrom = m_bytes.size();
        Text(type).Append(data);
        // Zero is zlib's starting value for a new CRC. The range covers the type and the data, so
        // it holds the four type bytes even when the data is empty, as in an IEND chunk.
        const uLong crc =
            crc32(0, m_bytes.data() + crcFrom, static_cast<uInt>(m_bytes.size() - crcFrom));
        // uLong is wider than 32 bits on some platforms, hence the cast; the CRC itself fits in 32
        // bits, so nothing is lost.
        return U32Be(static_cast<uint32_t>(crc));
    }
    // A TIFF directory entry; a value of up to four bytes sits in the entry itself.
    Bytes& TiffEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        // Each entry takes 2 + 2 + 4 + 4 = 12 bytes. The value is written as a little-endian
        // 32-bit number, so a 16-bit value lands in the first two bytes of its field, where a
        // reader of an "II" file looks for it. The entry count before the directory and the
        // next-directory offset after it are not added here; the caller writes them with U16 and
        // U32, and nothing checks that the count agrees with the entries.
        return U16(tag).U16(type).U32(count).U32(value);
    }
    // Left implicit on purpose of use: a chain can stand wherever a byte vector is expected, as in
    // a table row, an Append() or the data of a PngChunk(). It returns a copy, so the result
    // outlives a temporary builder.
    operator std::vector<uint8_t>() const { return m_bytes; }

private:
    // Every method only adds at the end and nothing is patched later, so a size or offset that
    // refers to later bytes has to be known when it is written.
    std::vector<uint8_t> m_bytes;
};

// BITMAPFILEHEADER and BITMAPINFOHEADER (40 bytes) of a BMP whose pixels start at `offset`.
inline Bytes BmpHeaders(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                        uint32_t offset = 54, uint32_t coloursUsed = 0) {
    // Only the two headers are written, 14 + 40 = 54 bytes, which is the default offset. A palette
    // or bit masks must be appended by the caller and counted in `offset`: 54 + 1024 for 256
    // palette entries of four bytes, 54 + 64 for 16 entries, 66 for three 32-bit masks.
    Bytes b;
    // The file size stays 0, whatever the caller appends. The second zero fills both 16-bit
    // reserved fields at once.
    b.Text("BM").U32(0).U32(0).U32(offset);
    // The casts keep the bit pattern of a negative size: INT32_MIN becomes 0x80000000 and is
    // stored as 00 00 00 80, which a reader takes back as -2^31.
    b.U32(40).U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height)).U16(1).U16(bits);
    // The image size is left at 0 even for the compressed rows. `coloursUsed` goes in unchecked,
    // so a row can announce 0xFFFFFFFF colours while it carries a single palette entry.
    b.U32(compression).U32(0).U32(2835).U32(2835).U32(coloursUsed).U32(0);
    return b;
}

// A 128-byte PCX header: RLE, the given depth, planes, size and bytes per plane line.
inline Bytes PcxHeader(uint8_t bits, uint8_t planes, uint16_t width, uint16_t height,
                       uint16_t bytesPerLine) {
    // None of the arguments is checked against the others. That is what lets a row combine a width
    // of 4 with zero bytes per line, or announce 65535 bytes per line and supply two bytes of
    // data.
    Bytes b;
    b.U8(0x0A).U8(5).U8(1).U8(bits).U16(0).U16(0);
    // PCX stores the last column and row, not the size, and the first ones were written as 0
    // above: a width of 4 is stored as 3, and 65535 as 65534. A width or height of 0 would wrap to
    // 65535 and so describe a picture of 65536.
    b.U16(static_cast<uint16_t>(width - 1)).U16(static_cast<uint16_t>(height - 1));
    // The fills bring the header to its fixed length: 12 bytes so far, 4 of resolution, 48 of
    // palette, 6 for the fields between, and 58 of padding make 128. A change to any field must
    // keep this sum, or the run-length data begins at the wrong place.
    b.U16(72).U16(72).Fill(48, 0).U8(0).U8(planes).U16(bytesPerLine).U16(1).Fill(58, 0);
    return b;
}

// The 18-byte header of a plain (not placeable) metafile.
inline Bytes WmfHeader(uint16_t objects = 4) {
    Bytes b;
    // The 9 is the header's own length in 16-bit words, 18 bytes. The file size and the largest
    // record size stay 0 and do not follow the records appended later. `objects` sets the
    // announced size of the object table, which one row makes 0 before it selects an object.
    b.U16(1).U16(9).U16(0x0300).U32(0).U16(objects).U32(0).U16(0);
    return b;
}

// A PNG signature and IHDR.
inline Bytes PngHeader(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                       uint8_t interlace = 0) {
    Bytes b;
    // Raw() rather than Text(), because the signature holds bytes that are not printable
    // characters.
    b.Raw("89504e470d0a1a0a");
    // The values go in as given, while the CRC is computed over them. A bit depth of 3 or an
    // interlace method of 2 therefore arrives in a well-formed chunk, and a reader has to judge
    // the value itself instead of stopping at a CRC error. The signature and this chunk take 8 +
    // 12 + 13 = 33 bytes.
    b.PngChunk(
        "IHDR",
        Bytes().U32Be(width).U32Be(height).U8(depth).U8(colourType).U8(0).U8(0).U8(interlace));
    return b;
}

// A zlib stream of `raw` (for IDAT chunks).
inline std::vector<uint8_t> Zlib(const std::vector<uint8_t>& raw) {
    // `size` has two roles: it enters compress() as the room available and comes back as the
    // length used. compressBound() gives the worst case, so one call has enough room even for data
    // that does not shrink.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    // Cuts the buffer to the bytes really written. Without this the unused zeros would follow the
    // stream into the IDAT chunk and be covered by its length and CRC.
    out.resize(size);
    return out;
}

// An 8 x 8 baseline JPEG as the library writes it (quality 50), the base of the JPEG rows that
// must get past the headers.
constexpr std::string_view kSmallJpeg =
    "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c"
    "0a100e0d0e1211101318281a181616183123251d283a333d3c3933383740"
    "485c4e404457453738506d51575f626768673e4d71797064785c656763ff"
    "db0043011112121815182f1a1a2f63423842636363636363636363636363"
    "636363636363636363636363636363636363636363636363636363636363"
    "6363636363636363ffc00011080008000803012200021101031101ffc400"
    "1500010100000000000000000000000000000005ffc40014100100000000"
    "000000000000000000000000ffc400150101010000000000000000000000"
    "0000000406ffc40014110100000000000000000000000000000000ffda00"
    "0c03010002110311003f0096004a67ffd9";

// kSmallJpeg with, in turn, the first occurrence of each edit's hex digits replaced; empty when
// an edit finds nothing to replace (the replay test refuses empty rows but one).
using HexEdit = std::pair<std::string_view, std::string_view>;
// Edits apply in the order given, and each searches the result of those before it from the start.
// They work on text, so a match could begin in the middle of a byte; patterns that start with a
// marker and run over several bytes, such as "ffc0 0011", avoid that. Segment lengths and other
// fields are not adjusted, so an edit has to include them where they should change.
inline std::vector<uint8_t> SmallJpegWith(std::initializer_list<HexEdit> edits) {
    // Brings the base and the edits to one form, digits only and in lower case. The search is an
    // exact text match, so an edit grouped as "ffc0 0011 08" would otherwise never be found.
    auto digits = [](std::string_view text) {
        std::string out;
        for (const char c : text) {
            if (std::isxdigit(static_cast<unsigned char>(c)))
                out += static_cast<char>(std::tolower(c));
        }
        return out;
    };
    // A fresh copy for each call, so edits made for one row do not carry over to the next.
    std::string jpeg = digits(kSmallJpeg);
    for (const auto& [from, to] : edits) {
        const std::string pattern = digits(from);
        // An empty pattern is found at position 0, so such an edit would insert its replacement
        // before the start marker instead of failing.
        const size_t at = jpeg.find(pattern);
        // Stops at the first miss instead of going on. Otherwise a change to kSmallJpeg that broke
        // a pattern would leave the row replaying a JPEG without the damage its name promises.
        if (at == std::string::npos) return {};
        // The replacement may be longer than the pattern. The Exif rows use this to insert a
        // segment by replacing "ffd8" with itself and more; its length 001e is 30, made of 2
        // length bytes, 6 of identifier, 8 of TIFF header, 2 of entry count and one 12-byte entry.
        jpeg.replace(at, pattern.size(), digits(to));
    }
    // An edit must add or remove an even number of digits, or all the bytes after it are paired
    // wrongly.
    return Hex(jpeg);
}

// The table rows fill this as an aggregate, by position, so the order of the two fields must match
// the order in the rows.
struct Finding {
    // Apart from the rows for any format, a name begins with the format and a colon. The prefix is
    // only a label: nothing here ties a row to one reader.
    std::string name;
    // Owned by the row, so it stays valid after the builder or the hex text it came from is gone.
    // It may be empty, as in the first row.
    std::vector<uint8_t> bytes;
};

// Builds the whole table anew on each call, running the hex parsing, CRCs and compression again,
// and copies the rows out of the initializer list. Keep the returned vector while using its rows;
// a reference taken into an unnamed result dangles once the statement ends.
inline std::vector<Finding> Findings() {
    // Sizes and offsets inside the rows are worked out by hand and must be redone when a row
    // changes. In the TIFF row with the LZW strip, the strip offset 110 is 8 header bytes + 2 for
    // the count + 8 entries of 12 + 4 for the next directory; a ninth entry would move it to 122.
    // WMF record sizes count 16-bit words, so the bitmap record's 34 means 68 bytes: 28 of record
    // fields and a 40-byte info header. Huge pictures exist only as numbers in headers, which
    // keeps the table itself small.
    return {
        // ---- Any format ------------------------------------------------------------------
        {"empty file", {}},
        {"one byte", Hex("00")},
        {"64 bytes of 0xFF", Bytes().Fill(64, 0xFF)},

        // ---- GIF ---------------------------------------------------------------------------
        // 35 bytes claiming a 65535 x 65535 screen and frame.
        {"gif: 35 bytes, 65535x65535 screen",
         Hex("474946383961 ffff ffff 80 00 00 000000 ffffff 2c 0000 0000 ffff ffff 00"
             "02 02 4c01 00 3b")},
        {"gif: signature only", Hex("474946383961")},
        {"gif: colour table cut short", Hex("474946383961 0a00 0a00 87 00 00 000000")},
        {"gif: data sub-block longer than the file",
         Hex("474946383961 0a00 0a00 80 00 00 000000 ffffff 2c 0000 0000 0a00 0a00 00 02 ff 0102")},
        {"gif: LZW minimum code size 12",
         Hex("474946383961 0400 0400 80 00 00 000000 ffffff 2c 0000 0000 0400 0400 00 0c 02 4c01 00 3b")},
        {"gif: LZW codes beyond the table",
         Hex("474946383961 0400 0400 80 00 00 000000 ffffff 2c 0000 0000 0400 0400 00 02 05 ffffffffff 00 3b")},
        {"gif: frame far outside the screen",
         Hex("474946383961 0400 0400 80 00 00 000000 ffffff 2c ffff ffff 0100 0100 00 02 02 4c01 00 3b")},
        {"gif: frame of zero size",
         Hex("474946383961 0400 0400 80 00 00 000000 ffffff 2c 0000 0000 0000 0000 00 02 02 4c01 00 3b")},
        {"gif: extension never terminated",
         Hex("474946383961 0400 0400 80 00 00 000000 ffffff 21 f9 04 01 00 00 00")},
        {"gif: local colour table cut short",
         Hex("474946383961 0400 0400 00 00 00 2c 0000 0000 0400 0400 87 000000")},
        {"gif: no image, only the trailer", Hex("474946383961 0400 0400 00 00 00 3b")},

        // ---- JPEG --------------------------------------------------------------------------
        {"jpeg: start marker only", Hex("ffd8")},
        {"jpeg: start and end markers", Hex("ffd8 ffd9")},
        {"jpeg: 65500x65500 frame",
         SmallJpegWith({{"ffc0 0011 08 0008 0008", "ffc0 0011 08 ffdc ffdc"}})},
        {"jpeg: progressive scan over coefficients 0-255",
         SmallJpegWith({{"ffc0 0011", "ffc2 0011"}, {"0311 003f00", "0311 00ff00"}})},
        {"jpeg: frame of zero width", Hex("ffd8 ffc0 000b 08 0010 0000 01 011100 ffd9")},
        {"jpeg: frame without components", Hex("ffd8 ffc0 0008 08 0010 0010 00 ffd9")},
        {"jpeg: scan without tables",
         Hex("ffd8 ffc0 000b 08 0010 0010 01 011100 ffda 0008 01 0100 003f00 0000 ffd9")},
        {"jpeg: Huffman table of 4080 codes", Bytes().Raw("ffd8 ffc4 0013 00").Fill(16, 0xFF)},
        {"jpeg: marker length 0", Hex("ffd8 ffe0 0000 ffd9")},
        {"jpeg: Exif block of 65535 entries, one there",
         SmallJpegWith({{"ffd8",
                         "ffd8 ffe1 001e 457869660000 49492a00 08000000 ffff"
                         "1201 0300 01000000 0600 0000"}})},
        {"jpeg: Exif orientation with a count past the block",
         SmallJpegWith({{"ffd8",
                         "ffd8 ffe1 001e 457869660000 49492a00 08000000 0100"
                         "1201 0300 ffffff7f 0800 0000"}})},

        // ---- PNG ---------------------------------------------------------------------------
        {"png: signature only", Hex("89504e470d0a1a0a")},
        {"png: chunk length 0xFFFFFFFF", Hex("89504e470d0a1a0a ffffffff 49484452 00000001")},
        {"png: header with a wrong CRC",
         Hex("89504e470d0a1a0a 0000000d 49484452 00000001 00000001 08 02 00 00 00 00000000")},
        {"png: 30000x30000, tiny data", Bytes()
                                            .Append(PngHeader(30000, 30000, 8, 2))
                                            .PngChunk("IDAT", Hex("789c030000000001"))
                                            .PngChunk("IEND", {})},
        {"png: bit depth 3", Bytes().Append(PngHeader(1, 1, 3, 0)).PngChunk("IEND", {})},
        {"png: interlace method 2", Bytes().Append(PngHeader(1, 1, 8, 2, 2)).PngChunk("IEND", {})},
        {"png: data that is not zlib", Bytes()
                                           .Append(PngHeader(1, 1, 8, 2))
                                           .PngChunk("IDAT", Hex("0102030405"))
                                           .PngChunk("IEND", {})},
        {"png: palette picture without a palette", Bytes()
                                                       .Append(PngHeader(2, 2, 8, 3))
                                                       .PngChunk("IDAT", Zlib(Hex("0005 0007")))
                                                       .PngChunk("IEND", {})},
        {"png: palette of 300 entries", Bytes()
                                            .Append(PngHeader(1, 1, 8, 3))
                                            .PngChunk("PLTE", Bytes().Fill(900, 0x80))
                                            .PngChunk("IDAT", Zlib(Hex("0000")))
                                            .PngChunk("IEND", {})},
        {"png: transparency longer than the palette", Bytes()
                                                          .Append(PngHeader(1, 1, 8, 3))
                                                          .PngChunk("PLTE", Hex("ff0000"))
                                                          .PngChunk("tRNS", Bytes().Fill(200, 0))
                                                          .PngChunk("IDAT", Zlib(Hex("0000")))
                                                          .PngChunk("IEND", {})},
        {"png: rows shorter than the picture", Bytes()
                                                   .Append(PngHeader(64, 64, 8, 2))
                                                   .PngChunk("IDAT", Zlib(Hex("00 ffffff")))
                                                   .PngChunk("IEND", {})},

        // ---- BMP ---------------------------------------------------------------------------
        {"bmp: signature only", Hex("424d")},
        {"bmp: file header only", Bytes().Text("BM").U32(54).U32(0).U32(54)},
        {"bmp: info header cut short", Bytes().Text("BM").U32(0).U32(0).U32(54).U32(40).U32(1)},
        {"bmp: info header size 0xFFFFFFFF",
         Bytes().Text("BM").U32(0).U32(0).U32(54).U32(0xFFFFFFFF)},
        {"bmp: 4 bytes of RLE8 for 4096x4096",
         Bytes().Append(BmpHeaders(4096, 4096, 8, 1, 54 + 1024)).Fill(1024, 0).Raw("00000001")},
        {"bmp: height -2^31", Bytes().Append(BmpHeaders(1, INT32_MIN, 24, 0)).Fill(4, 0)},
        {"bmp: width 2^31-1", Bytes().Append(BmpHeaders(INT32_MAX, 1, 24, 0)).Fill(4, 0)},
        {"bmp: pixels offset 0xFFFFFFFF",
         Bytes().Append(BmpHeaders(1, 1, 24, 0, 0xFFFFFFFF)).Fill(4, 0)},
        {"bmp: 0xFFFFFFFF colours used",
         Bytes().Append(BmpHeaders(1, 1, 8, 0, 58, 0xFFFFFFFF)).Fill(8, 0)},
        {"bmp: bit fields all zero",
         Bytes().Append(BmpHeaders(2, 2, 16, 3, 66)).U32(0).U32(0).U32(0).Fill(8, 0xFF)},
        {"bmp: RLE4 delta far past the picture",
         Bytes().Append(BmpHeaders(4, 4, 4, 2, 54 + 64)).Fill(64, 0x40).Raw("0002 ffff 0402 0001")},
        {"bmp: RLE8 run past the end of a row", Bytes()
                                                    .Append(BmpHeaders(4, 2, 8, 1, 54 + 1024))
                                                    .Fill(1024, 0x20)
                                                    .Raw("ff01 0000 ff02 0001")},
        {"bmp: OS/2 header of zero width",
         Bytes().Text("BM").U32(0).U32(0).U32(26).U32(12).U16(0).U16(1).U16(1).U16(24)},
        {"bmp: 64 bits per pixel", Bytes().Append(BmpHeaders(1, 1, 64, 0)).Fill(8, 0)},

        // ---- PCX ---------------------------------------------------------------------------
        {"pcx: header cut at 127 bytes", Bytes().U8(0x0A).U8(5).U8(1).U8(8).Fill(123, 0)},
        {"pcx: 65535x65535", Bytes().Append(PcxHeader(8, 1, 65535, 65535, 65535)).Raw("c101")},
        {"pcx: zero bytes per line", Bytes().Append(PcxHeader(8, 3, 4, 4, 0)).Raw("c101")},
        {"pcx: run without its value byte", Bytes().Append(PcxHeader(8, 1, 4, 4, 4)).Raw("ff")},
        {"pcx: palette marker in the header's reach",
         Bytes().Append(PcxHeader(8, 1, 4, 4, 4)).Fill(16, 0).U8(0x0C).Fill(100, 0x11)},
        {"pcx: four planes of one bit, data cut short",
         Bytes().Append(PcxHeader(1, 4, 16, 16, 2)).Raw("c1ff c2")},

        // ---- TIFF --------------------------------------------------------------------------
        {"tiff: directory offset past the end", Hex("49492a00 f0ffffff")},
        {"tiff: 65535 entries announced, none there", Hex("49492a00 08000000 ffff")},
        {"tiff: big-endian header only", Hex("4d4d002a")},
        {"tiff: 2^31 x 2^31, strip past the end", Bytes()
                                                      .Raw("49492a00 08000000")
                                                      .U16(9)
                                                      .TiffEntry(256, 4, 1, 0x80000000)
                                                      .TiffEntry(257, 4, 1, 0x80000000)
                                                      .TiffEntry(258, 3, 1, 8)
                                                      .TiffEntry(259, 3, 1, 1)
                                                      .TiffEntry(262, 3, 1, 1)
                                                      .TiffEntry(273, 4, 1, 0xFFFFFF00)
                                                      .TiffEntry(277, 3, 1, 1)
                                                      .TiffEntry(278, 4, 1, 1)
                                                      .TiffEntry(279, 4, 1, 0xFFFFFFFF)
                                                      .U32(0)},
        {"tiff: LZW strip of garbage", Bytes()
                                           .Raw("49492a00 08000000")
                                           .U16(8)
                                           .TiffEntry(256, 3, 1, 8)
                                           .TiffEntry(257, 3, 1, 8)
                                           .TiffEntry(258, 3, 1, 8)
                                           .TiffEntry(259, 3, 1, 5)
                                           .TiffEntry(262, 3, 1, 1)
                                           .TiffEntry(273, 4, 1, 110)
                                           .TiffEntry(277, 3, 1, 1)
                                           .TiffEntry(279, 4, 1, 8)
                                           .U32(0)
                                           .Raw("ffffffffffffffff")},
        {"tiff: tiles of zero size", Bytes()
                                         .Raw("49492a00 08000000")
                                         .U16(9)
                                         .TiffEntry(256, 3, 1, 8)
                                         .TiffEntry(257, 3, 1, 8)
                                         .TiffEntry(258, 3, 1, 8)
                                         .TiffEntry(259, 3, 1, 1)
                                         .TiffEntry(262, 3, 1, 1)
                                         .TiffEntry(277, 3, 1, 1)
                                         .TiffEntry(322, 3, 1, 0)
                                         .TiffEntry(323, 3, 1, 0)
                                         .TiffEntry(324, 4, 1, 8)
                                         .U32(0)},
        {"tiff: three samples of 3 bits", Bytes()
                                              .Raw("49492a00 08000000")
                                              .U16(8)
                                              .TiffEntry(256, 3, 1, 4)
                                              .TiffEntry(257, 3, 1, 4)
                                              .TiffEntry(258, 3, 1, 3)
                                              .TiffEntry(259, 3, 1, 1)
                                              .TiffEntry(262, 3, 1, 2)
                                              .TiffEntry(273, 4, 1, 8)
                                              .TiffEntry(277, 3, 1, 3)
                                              .TiffEntry(279, 4, 1, 6)
                                              .U32(0)},
        {"tiff: directory that points at itself",
         Bytes().Raw("49492a00 08000000").U16(1).TiffEntry(256, 3, 1, 1).U32(8)},

        // ---- WMF ---------------------------------------------------------------------------
        {"wmf: header only", WmfHeader()},
        {"wmf: record of size 0", Bytes().Append(WmfHeader()).Raw("00000000 0000 00000000 0000")},
        {"wmf: record longer than the file", Bytes().Append(WmfHeader()).Raw("ffffffff 0101")},
        {"wmf: object 65535 selected from an empty table",
         Bytes().Append(WmfHeader(0)).Raw("04000000 2d01 ffff 03000000 0000")},
        {"wmf: polygon of 32767 points, two there",
         Bytes().Append(WmfHeader()).Raw("09000000 2403 ff7f 0000 0000 0a00 0a00 03000000 0000")},
        {"wmf: object deleted twice, then selected",
         Bytes()
             .Append(WmfHeader())
             .Raw("07000000 fc02 0000 ff000000 0000")
             .Raw("04000000 f001 0000 04000000 f001 0000 04000000 2d01 0000")
             .Raw("07000000 1b04 0a00 0a00 0000 0000 03000000 0000")},
        {"wmf: window extent 0 x 0",
         Bytes()
             .Append(WmfHeader())
             .Raw("05000000 0c02 0000 0000 07000000 1b04 0a00 0a00 0000 0000")
             .Raw("03000000 0000")},
        {"wmf: window extent -32768",
         Bytes()
             .Append(WmfHeader())
             .Raw("05000000 0c02 0080 0080 07000000 1804 ff7f ff7f 0080 0080")
             .Raw("03000000 0000")},
        {"wmf: 65535x65535 bitmap without bits", Bytes()
                                                     .Append(WmfHeader())
                                                     .U32(34)
                                                     .U16(0x0F43)
                                                     .U32(0x00CC0020)
                                                     .U16(0)
                                                     .U16(1)
                                                     .U16(1)
                                                     .U16(0)
                                                     .U16(0)
                                                     .U16(10)
                                                     .U16(10)
                                                     .U16(0)
                                                     .U16(0)
                                                     .U32(40)
                                                     .U32(65535)
                                                     .U32(65535)
                                                     .U16(1)
                                                     .U16(24)
                                                     .U32(0)
                                                     .U32(0)
                                                     .U32(0)
                                                     .U32(0)
                                                     .U32(0)
                                                     .U32(0)
                                                     .Raw("03000000 0000")},
        // ---- WebP ------------------------------------------------------------------------
        {"webp: animation canvas of 2^30 pixels", Bytes()
                                                      .Text("RIFF")
                                                      .U32(36)
                                                      .Text("WEBPVP8X")
                                                      .U32(10)
                                                      .U32(0x02)
                                                      .Raw("ff7f00 ff7f00")
                                                      .Text("ANIM")
                                                      .U32(6)
                                                      .Raw("ffffffff 0000")},
        {"webp: lossy frame of 16383 x 16383 in 40 bytes", Bytes()
                                                               .Text("RIFF")
                                                               .U32(32)
                                                               .Text("WEBPVP8 ")
                                                               .U32(20)
                                                               .Raw("5001 00 9d012a ff3f ff3f")
                                                               .Fill(10, 0)},
        {"webp: lossless header of 16384 x 16384, no data",
         Bytes().Text("RIFF").U32(18).Text("WEBPVP8L").U32(5).Raw("2f ffff ff0f 00").Fill(1, 0)},
        {"webp: lossless 16152 x 256 over 100 bytes of repeated data (fuzz_read_webp)",
         Hex("5249464678000000574542505650384c5b0000002f17ff3f00c8c8c8c8c8c8c8"
             "c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8"
             "c8c8c8c8c8c8c8c8c8c8ffffffffc8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8"
             "c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8"
             "c84d0044d2565000000000005249")},
        // ---- HEIF ------------------------------------------------------------------------
        // Found by fuzz_read_heif: the primary image claims 53 x 32 but is a grid whose own box
        // asks for a far larger output, which libheif allocated (201 MB) and filled tile by tile.
        {"heif: 53 x 32 grid whose grid box claims a huge output",
         Hex("0000001c6674797068656963000000006d696631686569636d696166000001ac6d657461"
             "000000000000002168646c72000000000000000070696374000000000000000000000000"
             "000000000e7069746d000000000002000000106964617400000000003000200000003869"
             "6c6f630100000044400002000100000000000001d0000100000000000000280002000100"
             "0000000001000100000000000000080000003869696e6600000000000200000015696e66"
             "650200000100010000687663310000000015696e66650200000000020000677269640000"
             "0000d769707270000000b56970636f00000075687663430104080000000000000000001e"
             "f000fcfdfafa00000f03200001001740010c01ffff0408000003009db800000300001eba"
             "0240210001002a4201010408000003009db800000300001ea0208104d96eae4a6b000000"
             "0002000003000200000300021022000100064401c173c089000000146973706500000000"
             "000000400000004000000014697370650000000000000035000000200000001070697869"
             "00000000030a0a0a0000001a69706d610000000000000002000102810200020203840000"
             "001a69726566000000000067726964696d67000200010001000000306d64617400000024"
             "2801af1980ef50532ba1be285bc7b36bdf23db5c284241690516abc65bbfefd86e0292e0")},
        // ---- JPEG XL ---------------------------------------------------------------------
        {"jxl: codestream claiming 32768 x 32768", Hex("ff0a fcff2301 00000000 00000000")},
        {"jxl: container with an empty codestream box",
         Hex("0000000c 4a584c20 0d0a870a 00000014 66747970 6a786c20 00000000 6a786c20"
             "00000008 6a786363")},
        {"wmf: placeable header of zero size",
         Bytes()
             .Raw("d7cdc69a 0000 0000 0000 0000 0000 0000 00000000 0000")
             .Append(WmfHeader())
             .Raw("03000000 0000")},
        {"wmf: placeable header only", Hex("d7cdc69a 0000 0000 0000 1000 1000 6000 00000000")},
    };
}

}  // namespace reader_findings
