// Which of the library's readers reads a file: the one whose signature the file's first bytes
// carry, else the one its name asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace core {

enum class ImageReader { Jpeg, Png, Gif, Tiff, Wmf, Bmp, Pcx, Heif, Webp, Jxl };

// How many of a file's first bytes ReaderForFile looks at: enough for an ISO media file's `ftyp`
// box with a long list of compatible brands.
inline constexpr size_t kSignatureHeadBytes = 256;

// The reader chosen by the name's last four characters without regard to case; anything unknown
// (".jpeg", ".tiff", no extension) is read as JPEG.
ImageReader ReaderForPath(const std::string& path);

// The reader whose signature `head` (a file's first bytes) starts with: JPEG, PNG, GIF, TIFF in
// either byte order, BMP, PCX, a placeable metafile, WebP (`RIFF....WEBP`), JPEG XL (bare
// codestream or container), or an ISO media file whose `ftyp` box names a HEIF or AVIF brand
// (major or compatible) within `head`; nullopt for anything else.
std::optional<ImageReader> ReaderForSignature(std::span<const uint8_t> head);

// The reader for a file: its signature when it has one, else its name. A file that cannot be
// opened is left to the name's reader, which then reports it.
ImageReader ReaderForFile(const std::string& path);

// True when `path` is taken for a picture: its name ends in an extension of a picture type the
// programs open (in any case), or its first bytes carry a reader's signature. A damaged picture
// still counts as one; a text file does not.
bool IsPictureFile(const std::string& path);

}  // namespace core
