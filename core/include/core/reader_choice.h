// Which of the library's readers reads a file: the one whose signature the file's first bytes
// carry, else the one its name asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace core {

enum class ImageReader { Jpeg, Png, Gif, Tiff, Wmf, Bmp, Pcx };

// The reader chosen by the name's last four characters without regard to case; anything unknown
// (".jpeg", ".tiff", no extension) is read as JPEG.
ImageReader ReaderForPath(const std::string& path);

// The reader whose signature `head` (a file's first bytes) starts with: JPEG, PNG, GIF, TIFF in
// either byte order, BMP, PCX or a placeable metafile; nullopt for anything else.
std::optional<ImageReader> ReaderForSignature(std::span<const uint8_t> head);

// The reader for a file: its signature when it has one of the seven, else its name. A file that
// cannot be opened is left to the name's reader, which then reports it.
ImageReader ReaderForFile(const std::string& path);

}  // namespace core
