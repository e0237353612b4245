// imgconvert INPUT OUTPUT [--type T] [--quality N] [--progressive] [--size N]
//
// Reads a JPEG, PNG, GIF, TIFF, WMF, BMP, PCX, HEIC/HEIF, AVIF, WebP or JPEG XL file (chosen by
// its signature, else by its extension), optionally reduces its longer side to N pixels by area
// averaging, and writes it as JPEG, 24-bit or palette PNG, 24-, 8- or 4-bit BMP, GIF, WebP or
// AVIF.
#include "imaging_library.h"
#include "imaging_library_handle.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Goes to stdout for --help, and to stderr when the command line is wrong.
constexpr const char* kUsage =
    "usage: imgconvert INPUT OUTPUT [--type jpeg|png24|png8|bmp24|bmp8|bmp4|gif|webp|avif]\n"
    "                  [--quality N] [--progressive] [--size N]\n"
    "  INPUT    known by its content, else by its extension: .jpg .jpeg .png .gif .tif .tiff\n"
    "           .wmf .bmp .pcx .heic .heif .avif .webp .jxl\n"
    "  --type   output type; by default chosen by OUTPUT's extension\n"
    "           (.jpg/.jpeg jpeg, .png png24, .bmp bmp24, .gif gif, .webp webp, .avif avif)\n"
    "  --quality N    JPEG, WebP and AVIF quality 0-100 (default 85)\n"
    "  --progressive  progressive JPEG\n"
    "  --size N       reduce the longer side to N pixels (never enlarges; WMF is drawn at N)\n";

// Jpeg, Png24, Bmp24, Webp and Avif are written straight from RGB; the other four pass through
// ImgQuantize first.
enum class OutputType { Jpeg, Png24, Png8, Bmp24, Bmp8, Bmp4, Gif, Webp, Avif };

struct Options {
    std::string input;
    std::string output;
    // Set in whatever ParseArguments returns, from --type or else from the output name; Write
    // dereferences it without a test.
    std::optional<OutputType> type;
    int quality = 85;
    bool progressive = false;
    // For WMF input 0 means a box of 1024 x 1024 pixels instead, see Read.
    unsigned size = 0;  // 0: keep the size
};

// Gives the lower-cased text after the last dot, without the dot: "IMG.JPG" gives "jpg". A dot in
// a directory name does not count, so "a.b/file" gives an empty string.
std::string Extension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The match is exact and case-sensitive: "png8" is found, "PNG8" is not.
std::optional<OutputType> TypeByName(std::string_view name) {
    static constexpr std::pair<std::string_view, OutputType> kNames[] = {
        {"jpeg", OutputType::Jpeg}, {"jpg", OutputType::Jpeg},    {"png24", OutputType::Png24},
        {"png8", OutputType::Png8}, {"bmp24", OutputType::Bmp24}, {"bmp8", OutputType::Bmp8},
        {"bmp4", OutputType::Bmp4}, {"gif", OutputType::Gif},     {"webp", OutputType::Webp},
        {"avif", OutputType::Avif}};
    for (const auto& [text, type] : kNames) {
        if (text == name) return type;
    }
    return std::nullopt;
}

// The palette forms of PNG and BMP cannot be reached from here; they need --type.
std::optional<OutputType> TypeByExtension(const std::string& path) {
    const std::string ext = Extension(path);
    if (ext == "jpg" || ext == "jpeg") return OutputType::Jpeg;
    if (ext == "png") return OutputType::Png24;
    if (ext == "bmp") return OutputType::Bmp24;
    if (ext == "gif") return OutputType::Gif;
    if (ext == "webp") return OutputType::Webp;
    if (ext == "avif") return OutputType::Avif;
    return std::nullopt;
}

std::optional<int> ParseNumber(const char* text, int low, int high) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    // The whole text must be one number within low and high, both included. "85x" stops early, an
    // empty string or "+5" does not parse, and a value too big for int sets the error.
    if (error != std::errc() || rest != end || value < low || value > high) return std::nullopt;
    return value;
}

// Parses the command line; prints the problem and returns nothing when it is wrong.
std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // When an option that needs a value comes last, this is false and the option falls through
        // to the "unknown or incomplete" message.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--progressive") {
            options.progressive = true;
        } else if (arg == "--type" && hasValue) {
            // Stepping i here consumes the value, so the loop does not see it as an argument of
            // its own, and argv[i] in the message below is the value.
            options.type = TypeByName(argv[++i]);
            if (!options.type) {
                std::fprintf(stderr, "imgconvert: unknown output type '%s'\n", argv[i]);
                return std::nullopt;
            }
        } else if (arg == "--quality" && hasValue) {
            // The value is taken even when it starts with a dash, so "--quality -5" gets the range
            // message and not the one for unknown options.
            const auto quality = ParseNumber(argv[++i], 0, 100);
            if (!quality) {
                std::fprintf(stderr, "imgconvert: --quality needs a number 0-100\n");
                return std::nullopt;
            }
            options.quality = *quality;
        } else if (arg == "--size" && hasValue) {
            const auto size = ParseNumber(argv[++i], 1, 1 << 16);
            if (!size) {
                std::fprintf(stderr, "imgconvert: --size needs a number 1-65536\n");
                return std::nullopt;
            }
            options.size = static_cast<unsigned>(*size);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not come here; it counts as a file name.
            std::fprintf(stderr, "imgconvert: unknown or incomplete option '%s'\n%s", argv[i],
                         kUsage);
            return std::nullopt;
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.size() != 2) {
        std::fputs(kUsage, stderr);
        return std::nullopt;
    }
    options.input = positional[0];
    options.output = positional[1];
    // Done after the loop so that --type wins over the extension wherever it stands on the command
    // line.
    if (!options.type) options.type = TypeByExtension(options.output);
    if (!options.type) {
        std::fprintf(stderr, "imgconvert: cannot tell the output type from '%s'; use --type\n",
                     options.output.c_str());
        return std::nullopt;
    }
    return options;
}

// An RGB picture copied out of a library handle.
struct Picture {
    // Three bytes per pixel, width * height * 3 in all, with no padding between rows.
    std::vector<uint8_t> rgb;
    unsigned width = 0;
    unsigned height = 0;
};

// Reads the library's last error, so call it right after the call that failed, before another
// library call can replace the code. The path serves only as a label in the message.
int ReportFailure(const std::string& path, const char* action) {
    const int code = ImgGetLastError();
    std::fprintf(stderr, "imgconvert: %s: %s failed: %s (code %d)\n", path.c_str(), action,
                 ImgErrorText(code), code);
    return 1;
}

// The reader a file's first bytes call for, as an extension; empty when they name none.
std::string ExtensionOfContent(const std::string& path) {
    std::array<uint8_t, 256> head{};
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    // A file that cannot be opened gives n = 0, so no signature matches; Read then goes by the
    // extension and the reader chosen there reports the failure.
    const size_t n = file ? std::fread(head.data(), 1, head.size(), file.get()) : 0;
    const auto starts = [&](std::string_view magic, size_t at = 0) {
        // Testing n first keeps the zeros that fill the rest of head in a short file from matching
        // a signature that contains zero bytes.
        return n >= at + magic.size() &&
               std::memcmp(head.data() + at, magic.data(), magic.size()) == 0;
    };
    if (starts("\xFF\xD8\xFF")) return "jpg";
    if (starts("\x89PNG\r\n\x1A\n")) return "png";
    if (starts("GIF87a") || starts("GIF89a")) return "gif";
    // The explicit lengths are needed because these signatures contain a zero byte, at which a
    // plain literal would end: "MM\0*" would shrink to "MM".
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return "tif";
    // Only the placeable header starts this way; a plain metafile is recognised by its .wmf
    // extension alone.
    if (starts("\xD7\xCD\xC6\x9A")) return "wmf";
    if (starts("BM")) return "bmp";
    // RIFF is a container for other formats too, such as WAV, so the form name at byte 8 must
    // match as well.
    if (starts("RIFF") && starts("WEBP", 8)) return "webp";
    // Without its length the second literal would be an empty view, which starts() finds in any
    // file.
    if (starts("\xFF\x0A") || starts(std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12)))
        return "jxl";
    if (starts("ftyp", 4)) {
        // The major brand and the compatible brands inside the box and the head.
        const size_t box =
            (size_t{head[0]} << 24) | (size_t{head[1]} << 16) | (size_t{head[2]} << 8) | head[3];
        // The box's own size, stored high byte first, ends the brand list, but never beyond the
        // bytes read. A box of 24 bytes has brands at 8, 16 and 20.
        const size_t end = std::min(box, n);
        for (size_t at = 8; at + 4 <= end; at += 4) {
            if (at == 12) continue;  // the minor version
            for (const char* brand :
                 {"heic", "heix", "hevc", "hevx", "mif1", "msf1", "avif", "avis"})
                if (std::memcmp(head.data() + at, brand, 4) == 0) return "heic";
        }
    }
    return "";
}

std::optional<Picture> Read(const Options& options) {
    // Content wins over the name: a PNG saved as photo.jpg goes to ImgReadPng. AVIF content comes
    // back as "heic", since both use ImgReadHeif.
    std::string ext = ExtensionOfContent(options.input);
    if (ext.empty()) ext = Extension(options.input);
    const char* file = options.input.c_str();
    unsigned width = 0, height = 0;
    imgdll::OwnedHandle handle;
    if (ext == "jpg" || ext == "jpeg") {
        handle.reset(ImgReadJpeg(file, &width, &height));
    } else if (ext == "png") {
        handle.reset(ImgReadPng(file, &width, &height));
    } else if (ext == "gif") {
        ImgColorRef colour = 0;
        handle.reset(ImgReadGif(file, &width, &height, &colour));
    } else if (ext == "tif" || ext == "tiff") {
        handle.reset(ImgReadTiff(file, &width, &height));
    } else if (ext == "wmf") {
        // The drawing is made to fit the wanted size at once, so Reduce finds the longer side
        // already within it and leaves the picture alone.
        const unsigned box = options.size != 0 ? options.size : 1024;
        handle.reset(ImgReadWmf(file, &width, &height, box, box, IMG_RGB(255, 255, 255)));
    } else if (ext == "bmp") {
        handle.reset(ImgReadBmp(file, &width, &height));
    } else if (ext == "pcx") {
        handle.reset(ImgReadPcx(file, &width, &height));
    } else if (ext == "heic" || ext == "heif" || ext == "avif") {
        handle.reset(ImgReadHeif(file, &width, &height));
    } else if (ext == "webp") {
        handle.reset(ImgReadWebp(file, &width, &height));
    } else if (ext == "jxl") {
        handle.reset(ImgReadJxl(file, &width, &height));
    } else {
        std::fprintf(stderr, "imgconvert: %s: unsupported input type '.%s'\n", file, ext.c_str());
        return std::nullopt;
    }
    if (!handle) {
        ReportFailure(options.input, "reading");
        return std::nullopt;
    }
    Picture picture;
    picture.width = width;
    picture.height = height;
    // Widened to size_t first, since 40000 x 40000 x 3 = 4,800,000,000 does not fit in 32 bits.
    const size_t bytes = size_t{width} * height * 3;
    // Declared after handle, so it is destroyed first and the lock is gone before the handle is
    // freed.
    const imgdll::HandleLock pixels = handle.Lock();
    if (!pixels || pixels.size() < bytes) {
        std::fprintf(stderr, "imgconvert: %s: the library returned no pixels\n", file);
        return std::nullopt;
    }
    // Copied because both the lock and the handle end with this function.
    picture.rgb.assign(pixels.data(), pixels.data() + bytes);
    return picture;
}

// Reduces the longer side to `size` pixels, keeping the aspect; never enlarges.
bool Reduce(Picture& picture, unsigned size, const std::string& path) {
    const unsigned longSide = std::max(picture.width, picture.height);
    if (size == 0 || longSide <= size) return true;
    auto scaled = [&](unsigned side) {
        // Adding half the divisor rounds to the nearest pixel: 4000 x 3000 at size 1000 gives 1000
        // x 750. The minimum of 1 matters for thin pictures: 5000 x 1 at size 100 would otherwise
        // have height 0.
        return std::max(1u,
                        static_cast<unsigned>((uint64_t{side} * size + longSide / 2) / longSide));
    };
    // Built beside the source, which the resize still reads; on failure the picture stays as it
    // was.
    Picture reduced;
    reduced.width = scaled(picture.width);
    reduced.height = scaled(picture.height);
    reduced.rgb.resize(size_t{reduced.width} * reduced.height * 3);
    if (!ImgResizeAveraged(picture.rgb.data(), picture.width, picture.height, reduced.rgb.data(),
                           reduced.width, reduced.height)) {
        ReportFailure(path, "reducing");
        return false;
    }
    picture = std::move(reduced);
    return true;
}

// A colour that is none of the palette's entries: a GIF written with it has no transparency.
ImgColorRef UnusedColour(const std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES>& palette) {
    for (uint32_t candidate = 1;; ++candidate) {
        // Blue stays 1 while red and green count up: (1, 0, 1), (2, 0, 1), and at candidate 256
        // (0, 1, 1). Each try is a new colour, so the search ends after at most one try more than
        // the palette has entries.
        const ImgColorRef colour = IMG_RGB(candidate & 0xFF, candidate >> 8, 1);
        const bool used = std::any_of(
            palette.begin(), palette.end(),
            [&](const ImgPaletteEntry& e) { return IMG_RGB(e.red, e.green, e.blue) == colour; });
        if (!used) return colour;
    }
}

bool Write(const Options& options, const Picture& picture) {
    const char* file = options.output.c_str();
    const unsigned w = picture.width, h = picture.height;
    const uint8_t* rgb = picture.rgb.data();
    const OutputType type = *options.type;
    int ok = 0;
    if (type == OutputType::Jpeg) {
        ok = ImgWriteJpeg(file, rgb, w, h, options.quality, 1, options.progressive ? 1 : 0);
    } else if (type == OutputType::Png24) {
        ok = ImgWritePng24(file, rgb, w, h, 0, 0);
    } else if (type == OutputType::Bmp24) {
        ok = ImgWriteBmp24(file, rgb, w, h);
    } else if (type == OutputType::Webp) {
        ok = ImgWriteWebp(file, rgb, w, h, options.quality, nullptr);
    } else if (type == OutputType::Avif) {
        ok = ImgWriteAvif(file, rgb, w, h, options.quality, nullptr);
    } else {
        const int colours = type == OutputType::Bmp4 ? 16 : 256;
        // One byte per pixel, for 16 colours too; the depth passed to ImgWriteBmpIndexed tells the
        // two BMP forms apart.
        std::vector<uint8_t> indices(size_t{w} * h);
        // Zeroed because UnusedColour looks at the full array, including entries the quantiser may
        // not have set.
        std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> palette{};
        if (!ImgQuantize(rgb, indices.data(), w, h, colours, palette.data())) {
            // Names the input, as nothing has been written to the output yet.
            ReportFailure(options.input, "reducing the colours");
            return false;
        }
        if (type == OutputType::Png8) {
            ok = ImgWritePng8(file, indices.data(), w, h, colours, palette.data(), 0, 0);
        } else if (type == OutputType::Gif) {
            ok = ImgWriteIndexedTransparent(file, indices.data(), w, h, UnusedColour(palette), -1,
                                            palette.data());
        } else {
            ok = ImgWriteBmpIndexed(file, indices.data(), w, h, type == OutputType::Bmp4 ? 4 : 8,
                                    colours, palette.data());
        }
    }
    if (!ok) {
        ReportFailure(options.output, "writing");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Each step prints its own message, so a failure here only needs exit code 1. Write comes
    // last, so the output file is not touched unless reading and reducing have worked.
    const auto options = ParseArguments(argc, argv);
    if (!options) return 1;
    auto picture = Read(*options);
    if (!picture) return 1;
    if (!Reduce(*picture, options->size, options->input)) return 1;
    if (!Write(*options, *picture)) return 1;
    return 0;
}
