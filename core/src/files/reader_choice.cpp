#include "core/files/reader_choice.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#if !defined(_WIN32)
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace core {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EndsWith(const std::string& path, const char* suffix) {
    const size_t length = std::strlen(suffix);
    if (path.size() < length) return false;
    for (size_t i = 0; i < length; ++i)
        if (Upper(path[path.size() - length + i]) != suffix[i]) return false;
    return true;
}

bool StartsWith(std::span<const uint8_t> head, std::initializer_list<uint8_t> signature) {
    return head.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), head.begin());
}

// PCX has no magic number; its header's first four bytes are checked instead: the manufacturer
// byte 10, a known version, run-length encoding and a bit depth the format defines.
bool IsPcxHeader(std::span<const uint8_t> head) {
    if (head.size() < 4 || head[0] != 0x0A || head[2] != 1) return false;
    const uint8_t version = head[1];
    const uint8_t bits = head[3];
    const bool knownVersion = version == 0 || (version >= 2 && version <= 5);
    return knownVersion && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
}

// The brands libheif decodes: HEVC-coded HEIF (still images and sequences), the generic image
// brands, and AV1-coded AVIF.
bool IsHeifBrand(std::span<const uint8_t> brand) {
    static constexpr std::array<const char*, 8> kBrands = {"heic", "heix", "hevc", "hevx",
                                                           "mif1", "msf1", "avif", "avis"};
    return std::any_of(kBrands.begin(), kBrands.end(),
                       [&](const char* known) { return std::memcmp(brand.data(), known, 4) == 0; });
}

// An ISO media file starts with its `ftyp` box: size, "ftyp", the major brand, a minor version,
// then compatible brands up to the box's end. Only the brands inside both the box and `head` are
// looked at, so a box that claims more than the file holds is read no further than the head.
bool IsHeifFileTypeBox(std::span<const uint8_t> head) {
    if (head.size() < 16 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return false;
    const uint32_t boxSize = BigEndian32(head, 0);
    if (boxSize < 16) return false;
    const size_t end = std::min<size_t>(boxSize, head.size());
    if (IsHeifBrand(head.subspan(8, 4))) return true;
    for (size_t at = 16; at + 4 <= end; at += 4)
        if (IsHeifBrand(head.subspan(at, 4))) return true;
    return false;
}

bool IsWebp(std::span<const uint8_t> head) {
    return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
           std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

}  // namespace

ImageReader ReaderForPath(const std::string& path) {
    if (EndsWith(path, ".JPG")) return ImageReader::Jpeg;
    if (EndsWith(path, ".PNG")) return ImageReader::Png;
    if (EndsWith(path, ".GIF")) return ImageReader::Gif;
    if (EndsWith(path, ".TIF")) return ImageReader::Tiff;
    if (EndsWith(path, ".WMF")) return ImageReader::Wmf;
    if (EndsWith(path, ".BMP")) return ImageReader::Bmp;
    if (EndsWith(path, ".PCX")) return ImageReader::Pcx;
    return ImageReader::Jpeg;
}

std::optional<ImageReader> ReaderForSignature(std::span<const uint8_t> head) {
    if (StartsWith(head, {0xFF, 0xD8, 0xFF})) return ImageReader::Jpeg;
    if (StartsWith(head, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageReader::Png;
    if (StartsWith(head, {'G', 'I', 'F', '8', '7', 'a'}) ||
        StartsWith(head, {'G', 'I', 'F', '8', '9', 'a'}))
        return ImageReader::Gif;
    if (StartsWith(head, {'I', 'I', 42, 0}) || StartsWith(head, {'M', 'M', 0, 42}))
        return ImageReader::Tiff;
    if (StartsWith(head, {0xD7, 0xCD, 0xC6, 0x9A})) return ImageReader::Wmf;
    if (StartsWith(head, {'B', 'M'})) return ImageReader::Bmp;
    if (IsPcxHeader(head)) return ImageReader::Pcx;
    if (IsWebp(head)) return ImageReader::Webp;
    if (StartsWith(head, {0xFF, 0x0A}) ||
        StartsWith(head, {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A}))
        return ImageReader::Jxl;
    if (IsHeifFileTypeBox(head)) return ImageReader::Heif;
    return std::nullopt;
}

namespace {

// The first bytes of a regular file; nothing for anything else. Opened without blocking, so a
// FIFO with no writer is refused at once instead of waiting for one (the reader then refuses it
// too, with its own error).
size_t ReadHead(const std::string& path, std::span<uint8_t> head) {
#if defined(_WIN32)
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    return file ? std::fread(head.data(), 1, head.size(), file.get()) : 0;
#else
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info {};
    size_t length = 0;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        while (length < head.size()) {
            const ssize_t got = read(fd, head.data() + length, head.size() - length);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            length += static_cast<size_t>(got);
        }
    }
    close(fd);
    return length;
#endif
}

}  // namespace

ImageReader ReaderForFile(const std::string& path) {
    std::array<uint8_t, kSignatureHeadBytes> head{};
    const size_t length = ReadHead(path, head);
    return ReaderForSignature(std::span(head.data(), length)).value_or(ReaderForPath(path));
}

bool IsPictureFile(const std::string& path) {
    // The extensions the Open dialog's filter lists.
    static constexpr std::array<const char*, 15> kPictureExtensions = {
        ".JPG", ".JPEG", ".JPE",  ".BMP",  ".GIF",  ".TIF",  ".TIFF", ".WMF",
        ".PCX", ".PNG",  ".HEIC", ".HEIF", ".AVIF", ".WEBP", ".JXL"};
    if (std::any_of(kPictureExtensions.begin(), kPictureExtensions.end(),
                    [&](const char* extension) { return EndsWith(path, extension); }))
        return true;
    std::array<uint8_t, kSignatureHeadBytes> head{};
    const size_t length = ReadHead(path, head);
    return ReaderForSignature(std::span(head.data(), length)).has_value();
}

}  // namespace core
