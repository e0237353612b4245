/*
 * Recognises a picture's container by its leading bytes, then walks its segments, chunks or boxes
 * to the EXIF block. LocateExif picks the walker, and each walker checks a length against the
 * bytes left before it takes a span or moves on, stopping at the first that does not fit. The
 * block returned is a view into `file`, or into `decoded` when it came from PNG text, so that
 * memory must outlive the result and stay unchanged.
 */
#include "picture_info/exif_locator.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <zlib.h>

namespace imgdll::picture_info {
namespace {

using Bytes = std::span<const uint8_t>;

// "Exif\0\0", which some writers keep in front of the TIFF structure where it does not belong.
constexpr uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

bool StartsWith(Bytes bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool StartsWithExifHeader(Bytes bytes) {
    return bytes.size() >= sizeof kExifHeader &&
           std::memcmp(bytes.data(), kExifHeader, sizeof kExifHeader) == 0;
}

Bytes WithoutExifHeader(Bytes bytes) {
    return StartsWithExifHeader(bytes) ? bytes.subspan(sizeof kExifHeader) : bytes;
}

uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// An empty payload counts as no EXIF at all, so a result marked Found never carries an empty
// block.
LocatedExif Found(Bytes block) {
    if (block.empty()) return {};
    return {ExifPlace::Found, block};
}

// ---- JPEG: the first APP1 segment that starts with "Exif\0\0", before the image data.
LocatedExif FromJpeg(Bytes file) {
    size_t pos = 2;
    while (pos + 4 <= file.size()) {
        if (file[pos] != 0xFF) return {};
        const uint8_t marker = file[pos + 1];
        if (marker == 0xFF) {  // fill byte
            // Moves one byte only, so that the last 0xFF of a run still serves as the marker's
            // prefix: FF FF E1 is read as FF E1.
            ++pos;
            continue;
        }
        // These markers stand alone, with no length field; the bytes after them already belong to
        // the next marker.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return {};  // image data or the end
        const size_t length = size_t{file[pos + 2]} << 8 | file[pos + 3];
        // The length counts its own two bytes but not the marker: 16 means 14 bytes of payload and
        // a step of 18. Below 2, the payload's size would wrap round.
        if (length < 2 || length > file.size() - pos - 2) return {};
        const Bytes payload = file.subspan(pos + 4, length - 2);
        // APP1 segments also carry XMP, so one without the Exif header is stepped over and the
        // search goes on.
        if (marker == 0xE1 && StartsWithExifHeader(payload)) {
            return Found(payload.subspan(sizeof kExifHeader));
        }
        pos += 2 + length;
    }
    return {};
}

// ---- PNG text chunks of the form ImageMagick writes: "\nexif\n  <length>\n<hex digits>".
int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool DecodeRawProfile(Bytes text, std::vector<uint8_t>& decoded) {
    size_t pos = 0;
    while (pos < text.size() && text[pos] == '\n') ++pos;
    while (pos < text.size() && text[pos] != '\n') ++pos;  // the profile's name
    while (pos < text.size() && (text[pos] == '\n' || text[pos] == ' ')) ++pos;
    size_t length = 0;
    bool digits = false;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        length = length * 10 + (text[pos++] - '0');
        digits = true;
        // Tested after each digit, so `length` is bounded before the next multiplication and
        // cannot overflow, and the reserve below cannot exceed the text's size.
        if (length > text.size()) return false;  // two hex digits per byte cannot fit
    }
    if (!digits || length == 0) return false;
    decoded.clear();
    decoded.reserve(length);
    // The first digit of a pair waits here for the second, even across a line break: 4, then 9,
    // gives 4 << 4 | 9 = 0x49.
    int high = -1;
    for (; pos < text.size() && decoded.size() < length; ++pos) {
        const int value = HexValue(text[pos]);
        if (value < 0) continue;  // line breaks between the rows of digits
        if (high < 0) {
            high = value;
        } else {
            decoded.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    // When the digits run out early this fails and leaves a partial `decoded`, which FromPng
    // ignores; anything after `length` bytes is not looked at.
    return decoded.size() == length;
}

// Inflates a zTXt chunk's text, at most `limit` bytes of it.
bool Inflate(Bytes compressed, size_t limit, std::vector<uint8_t>& text) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    // A first guess that the loop doubles as needed: 1000 compressed bytes start with room for
    // 5024.
    text.resize(std::min<size_t>(limit, compressed.size() * 4 + 1024));
    stream.next_in = const_cast<Bytef*>(compressed.data());  // zlib does not write to it
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    size_t produced = 0;
    while (status == Z_OK) {
        if (produced == text.size()) {
            // Leaves `status` at Z_OK, so text that fills the limit before its stream ends is a
            // failure, not a shortened success.
            if (text.size() >= limit) break;
            text.resize(std::min(limit, text.size() * 2));
        }
        stream.next_out = text.data() + produced;
        stream.avail_out = static_cast<uInt>(text.size() - produced);
        status = inflate(&stream, Z_NO_FLUSH);
        produced = text.size() - stream.avail_out;
    }
    inflateEnd(&stream);
    text.resize(produced);
    // Input that stops early ends the loop with Z_BUF_ERROR once inflate can make no progress, so
    // only a complete stream succeeds.
    return status == Z_STREAM_END;
}

constexpr std::string_view kRawProfileKeyword = "Raw profile type exif";
// Hex digits with a line break every 72: a 64 KB block needs about 133 KB of text.
constexpr size_t kMaxProfileText = 256 * 1024;

bool ReadRawProfileChunk(std::string_view type, Bytes data, std::vector<uint8_t>& decoded) {
    const size_t keywordEnd =
        static_cast<size_t>(std::find(data.begin(), data.end(), uint8_t{0}) - data.begin());
    if (keywordEnd == data.size()) return false;
    const std::string_view keyword(reinterpret_cast<const char*>(data.data()), keywordEnd);
    if (keyword != kRawProfileKeyword) return false;
    if (type == "tEXt") return DecodeRawProfile(data.subspan(keywordEnd + 1), decoded);
    // zTXt: a compression method byte (0, zlib), then the compressed text.
    if (keywordEnd + 2 > data.size() || data[keywordEnd + 1] != 0) return false;
    std::vector<uint8_t> text;
    if (!Inflate(data.subspan(keywordEnd + 2), kMaxProfileText, text)) return false;
    return DecodeRawProfile(text, decoded);
}

LocatedExif FromPng(Bytes file, std::vector<uint8_t>& decoded) {
    bool haveText = false;
    size_t pos = 8;
    // A chunk takes 12 bytes besides its data: length and type before it, a CRC after it.
    while (pos + 12 <= file.size()) {
        const size_t length = Be32(&file[pos]);
        const std::string_view type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
        // Breaks rather than returns, so that a profile decoded earlier is still used when the
        // file is cut short.
        if (length > file.size() - pos - 12) break;
        const Bytes data = file.subspan(pos + 8, length);
        if (type == "eXIf") return Found(WithoutExifHeader(data));
        if (type == "IEND") break;
        // Once a profile has decoded, later ones are skipped and cannot overwrite it; after a
        // failed one the next is tried. The walk goes on either way, since an eXIf chunk further
        // on takes precedence.
        if (!haveText && (type == "tEXt" || type == "zTXt")) {
            haveText = ReadRawProfileChunk(type, data, decoded);
        }
        pos += 12 + length;
    }
    if (haveText) return Found(WithoutExifHeader(decoded));
    return {};
}

// ---- WebP: RIFF chunks, each padded to an even size.
LocatedExif FromWebp(Bytes file) {
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        const size_t length = Le32(&file[pos + 4]);
        if (length > file.size() - pos - 8) break;
        if (std::memcmp(&file[pos], "EXIF", 4) == 0) {
            return Found(WithoutExifHeader(file.subspan(pos + 8, length)));
        }
        // The length leaves out the padding byte: a 5-byte chunk advances 8 + 5 + 1 = 14.
        pos += 8 + length + (length & 1);
    }
    return {};
}

// ---- JPEG XL container: ISO BMFF boxes; the Exif box holds an offset prefix, then the block.
LocatedExif FromJxlContainer(Bytes file) {
    // The signature LocateExif matched is itself a 12-byte box, so the walk starts at it and steps
    // over it like any other.
    size_t pos = 0;
    while (pos + 8 <= file.size()) {
        uint64_t size = Be32(&file[pos]);
        size_t header = 8;
        if (size == 1) {
            if (pos + 16 > file.size()) break;
            size = uint64_t{Be32(&file[pos + 8])} << 32 | Be32(&file[pos + 12]);
            header = 16;
        } else if (size == 0) {
            size = file.size() - pos;  // the last box runs to the end
        }
        // The size includes the header, so a smaller one would wrap the payload's size below, and
        // might not carry the walk past this header.
        if (size < header || size > file.size() - pos) break;
        if (std::memcmp(&file[pos + 4], "Exif", 4) == 0) {
            return Found(ExifAfterOffsetPrefix(file.subspan(pos + header, size - header)));
        }
        pos += size;
    }
    return {};
}

}  // namespace

Bytes ExifAfterOffsetPrefix(Bytes item) {
    if (item.size() < 4) return {};
    const uint32_t offset = Be32(item.data());
    if (offset > item.size() - 4) return {};
    // The offset counts from the end of the prefix: 6 skips an "Exif\0\0" there, so the block
    // starts at byte 10.
    return item.subspan(4 + offset);
}

LocatedExif LocateExif(Bytes file, std::vector<uint8_t>& decoded) {
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr uint8_t kJxl[] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', '\r', '\n', 0x87, '\n'};
    if (file.size() >= 2 && file[0] == 0xFF && file[1] == 0xD8) return FromJpeg(file);
    if (file.size() >= sizeof kPng && std::memcmp(file.data(), kPng, sizeof kPng) == 0) {
        return FromPng(file, decoded);
    }
    // The length 4 is given because the zero byte would otherwise end the string early, leaving
    // just "MM" to match in the second case.
    if (StartsWith(file, std::string_view("II*\0", 4)) ||
        StartsWith(file, std::string_view("MM\0*", 4))) {
        return Found(file);
    }
    if (file.size() >= 12 && StartsWith(file, "RIFF") && std::memcmp(&file[8], "WEBP", 4) == 0) {
        return FromWebp(file);
    }
    if (file.size() >= sizeof kJxl && std::memcmp(file.data(), kJxl, sizeof kJxl) == 0) {
        return FromJxlContainer(file);
    }
    if (file.size() >= 12 && std::memcmp(&file[4], "ftyp", 4) == 0) {
        return {ExifPlace::HeifItem, {}};
    }
    return {};
}

}  // namespace imgdll::picture_info
