#include "png/png_decode_glue.h"

#include "codec_io/row_reducer.h"
#include "imaging_library.h"
#include "png/png_row_filters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <png.h>

namespace imgdll::png {

struct PngDecoder {
    std::FILE* source;
    png_byte lastHeader[8];  // the last chunk header libpng read: the first IDAT's, after the info
    png_byte palette[256 * 3];
    png_structp png;
    png_infop info;
    png_bytep row;  // one decoded row (RGBA or an interlace pass), from png_malloc
    int code;
    png_alloc_size_t allocationLimit;  // largest single block libpng may take
    unsigned width;
    unsigned height;
    unsigned channels;
    bool interlaced;
};

namespace {

// Ancillary chunks libpng keeps, and the largest chunk it will hold in memory: enough for any
// real ICC profile or text, far below what a hostile length field asks for.
constexpr png_uint_32 kMaxCachedChunks = 256;
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;

bool MentionsMemory(png_const_charp message) {
    if (message == nullptr) return false;
    for (const char* p = message; *p != '\0'; ++p) {
        if (std::strncmp(p, "memory", 6) == 0) return true;
    }
    return false;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* decoder = static_cast<PngDecoder*>(png_get_error_ptr(png));
    decoder->code = MentionsMemory(message) ? IMG_ERR_NO_MEMORY : IMG_ERR_FILE_READ;
    png_longjmp(png, 1);
}

// Warnings (bad ancillary chunk CRCs, palette indices past PLTE, ...) are not printed.
void OnWarning(png_structp, png_const_charp) {}

// libpng allocates a chunk's whole declared length (and clears it) before reading a byte of
// it, whatever the chunk size limits say, so a 57-byte file can cost a gigabyte. Every block
// libpng asks for is therefore checked here: a refused chunk buffer makes libpng skip the
// chunk (or fail on the short file), never allocate.
png_voidp LimitedMalloc(png_structp png, png_alloc_size_t size) {
    const auto* decoder = static_cast<const PngDecoder*>(png_get_mem_ptr(png));
    if (size == 0 || size > decoder->allocationLimit) return nullptr;
    return std::malloc(size);
}

void LimitedFree(png_structp, png_voidp block) { std::free(block); }

// Row buffers libpng needs: up to 8 bytes a pixel (16-bit RGBA), rounded to whole bytes.
png_alloc_size_t RowBufferLimit(png_uint_32 width) {
    return (png_alloc_size_t{width} + 8) * 8 + 1024;
}

// libpng reads every chunk header (length and type) in one call of 8 bytes.
void ReadSource(png_structp png, png_bytep data, size_t length) {
    auto* decoder = static_cast<PngDecoder*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, decoder->source) != length) png_error(png, "Read Error");
    if (length == 8) std::memcpy(decoder->lastHeader, data, 8);
}

uint32_t BigEndian32(const png_byte* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           bytes[3];
}

// The longest IDAT chunk libpng accepts: the chunk size limit, or the picture's filtered bytes
// with zlib's overhead when more.
uint64_t IdatLengthLimit(uint64_t width, uint64_t height, unsigned channels) {
    const uint64_t rowFactor = width * channels + 1;
    uint64_t limit = height * rowFactor;
    limit += 6 + 5 * (limit / std::min<uint64_t>(rowFactor, 32566) + 1);
    limit = std::min<uint64_t>(limit, PNG_UINT_31_MAX);
    return std::max<uint64_t>(limit, kMaxChunkBytes);
}

// What the reader needs to decode the rows itself, for the files whose rows are plain 8-bit
// samples; the others keep plainRows false.
void DescribePlainRows(PngDecoder* decoder, PngHeader* header) {
    png_structp png = decoder->png;
    png_infop info = decoder->info;
    const int colourType = png_get_color_type(png, info);
    const bool knownType = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_RGB ||
                           colourType == PNG_COLOR_TYPE_PALETTE ||
                           colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                           colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    if (!knownType || png_get_bit_depth(png, info) != 8 ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        png_get_valid(png, info, PNG_INFO_tRNS) != 0 ||
        std::memcmp(decoder->lastHeader + 4, "IDAT", 4) != 0) {
        return;
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) == 0) return;
        for (int i = 0; i < count && i < 256; ++i) {
            decoder->palette[i * 3] = entries[i].red;
            decoder->palette[i * 3 + 1] = entries[i].green;
            decoder->palette[i * 3 + 2] = entries[i].blue;
        }
        header->palette = decoder->palette;
    }
    header->plainRows = true;
    header->colourType = colourType;
    header->fileChannels = png_get_channels(png, info);
    header->firstIdatLength = BigEndian32(decoder->lastHeader);
    header->idatLengthLimit = IdatLengthLimit(
        png_get_image_width(png, info), png_get_image_height(png, info), header->fileChannels);
}

void CompositeRow(const png_byte* rgba, uint8_t* rgb, unsigned width) {
    for (unsigned x = 0; x < width; ++x, rgba += 4, rgb += 3) {
        rgb[0] = OverWhite(rgba[0], rgba[3]);
        rgb[1] = OverWhite(rgba[1], rgba[3]);
        rgb[2] = OverWhite(rgba[2], rgba[3]);
    }
}

unsigned InterlacedRows(unsigned width, unsigned height) {
    unsigned rows = 0;
    for (int pass = 0; pass < 7; ++pass) {
        if (PNG_PASS_COLS(width, pass) != 0) rows += PNG_PASS_ROWS(height, pass);
    }
    return rows;
}

// The functions that call setjmp touch only the decoder through its pointer.
int ReadHeader(PngDecoder* decoder, PngHeader* header) {
    png_structp png = decoder->png;
    png_infop info = decoder->info;
    if (setjmp(png_jmpbuf(png))) return decoder->code;
    // The picture's size is checked below against the library's own limit.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    // Checked before libpng sets up its row buffers, which are allowed what they need.
    const uint64_t pixels =
        uint64_t{png_get_image_width(png, info)} * png_get_image_height(png, info);
    if (pixels == 0 || pixels > IMG_MAX_PIXELS) return IMG_ERR_NO_MEMORY;
    // Every pixel's bits and a filter byte per row, interlaced or not.
    const uint64_t bits = uint64_t{png_get_bit_depth(png, info)} * png_get_channels(png, info);
    header->imageDataBytes = (pixels * bits + 7) / 8 + png_get_image_height(png, info);
    header->grey = (png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) == 0;
    png_charp profileName = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    int srgbIntent = 0;
    if (png_get_sRGB(png, info, &srgbIntent) == 0 &&
        png_get_iCCP(png, info, &profileName, &compression, &profile, &profileSize) != 0) {
        header->iccProfile = profile;
        header->iccProfileSize = profileSize;
    }
    const png_alloc_size_t rows = RowBufferLimit(png_get_image_width(png, info));
    if (rows > decoder->allocationLimit) decoder->allocationLimit = rows;
    DescribePlainRows(decoder, header);

    png_set_expand(png);    // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);  // 16-bit samples to 8, rounded
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    if (png_get_bit_depth(png, info) != 8) return IMG_ERR_FILE_READ;
    decoder->channels = png_get_channels(png, info);
    if (decoder->channels != 3 && decoder->channels != 4) return IMG_ERR_FILE_READ;

    decoder->width = png_get_image_width(png, info);
    decoder->height = png_get_image_height(png, info);
    decoder->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    header->width = decoder->width;
    header->height = decoder->height;
    header->interlaced = decoder->interlaced;
    header->progressRows =
        decoder->interlaced ? InterlacedRows(decoder->width, decoder->height) : decoder->height;
    return IMG_ERR_NONE;
}

int DecodePixels(PngDecoder* decoder, RowReducer* target, const RowProgress* progress,
                 BlockSums* reduced) {
    png_structp png = decoder->png;
    if (setjmp(png_jmpbuf(png))) return decoder->code;
    const unsigned width = decoder->width;
    const bool alpha = decoder->channels == 4;
    decoder->row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, decoder->info)));

    if (!decoder->interlaced) {
        for (unsigned y = 0; y < decoder->height; ++y) {
            uint8_t* out = target->Row(y);
            if (alpha) {
                png_read_row(png, decoder->row, nullptr);
                CompositeRow(decoder->row, out, width);
            } else {
                png_read_row(png, out, nullptr);
            }
            target->Done(y);
            if (!progress->Report(y + 1)) return IMG_ERR_CANCELLED;
        }
        return IMG_ERR_NONE;
    }

    // Without libpng's interlace handling each pass arrives as its own small picture; its
    // pixels are placed (and composited) straight into the output, so no full-size RGBA
    // buffer is needed: into the full-size `target`, or added to the block sums of `reduced`.
    unsigned rowsDone = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const unsigned columns = PNG_PASS_COLS(width, pass);
        const unsigned rows = PNG_PASS_ROWS(decoder->height, pass);
        if (columns == 0 || rows == 0) continue;  // libpng skips empty passes
        for (unsigned passRow = 0; passRow < rows; ++passRow) {
            png_read_row(png, decoder->row, nullptr);
            const unsigned y = PNG_ROW_FROM_PASS_ROW(passRow, pass);
            const png_byte* in = decoder->row;
            if (reduced != nullptr) {
                uint8_t rgb[3];
                for (unsigned column = 0; column < columns; ++column, in += alpha ? 4 : 3) {
                    const png_byte* pixel = in;
                    if (alpha) {
                        rgb[0] = OverWhite(in[0], in[3]);
                        rgb[1] = OverWhite(in[1], in[3]);
                        rgb[2] = OverWhite(in[2], in[3]);
                        pixel = rgb;
                    }
                    reduced->AddPixel(PNG_COL_FROM_PASS_COL(column, pass), y, pixel);
                }
                if (!progress->Report(++rowsDone)) return IMG_ERR_CANCELLED;
                continue;
            }
            uint8_t* out = target->Row(y);
            for (unsigned column = 0; column < columns; ++column) {
                uint8_t* pixel = out + size_t{PNG_COL_FROM_PASS_COL(column, pass)} * 3;
                if (alpha) {
                    pixel[0] = OverWhite(in[0], in[3]);
                    pixel[1] = OverWhite(in[1], in[3]);
                    pixel[2] = OverWhite(in[2], in[3]);
                    in += 4;
                } else {
                    std::memcpy(pixel, in, 3);
                    in += 3;
                }
            }
            if (!progress->Report(++rowsDone)) return IMG_ERR_CANCELLED;
        }
    }
    // What follows the image data (text chunks, IEND) cannot change the picture and is not read.
    return IMG_ERR_NONE;
}

}  // namespace

void PngDecoderDeleter::operator()(PngDecoder* decoder) const {
    if (decoder->row != nullptr) png_free(decoder->png, decoder->row);
    png_destroy_read_struct(&decoder->png, &decoder->info, nullptr);
    delete decoder;
}

PngDecoderPtr CreatePngDecoder(std::FILE* source) {
    PngDecoderPtr decoder(new (std::nothrow) PngDecoder{});
    if (!decoder) return nullptr;
    decoder->code = IMG_ERR_FILE_READ;
    decoder->allocationLimit = kMaxChunkBytes + (png_alloc_size_t{64} << 10);
    decoder->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, decoder.get(), OnError,
                                            OnWarning, decoder.get(), LimitedMalloc, LimitedFree);
    if (decoder->png == nullptr) return nullptr;
    decoder->info = png_create_info_struct(decoder->png);
    if (decoder->info == nullptr) return nullptr;
    decoder->source = source;
    png_set_read_fn(decoder->png, decoder.get(), ReadSource);
    return decoder;
}

int ReadPngHeader(PngDecoder& decoder, PngHeader& header) { return ReadHeader(&decoder, &header); }

int DecodePngPixels(PngDecoder& decoder, RowReducer& rows, const RowProgress& progress,
                    BlockSums* reduced) {
    return DecodePixels(&decoder, &rows, &progress, reduced);
}

}  // namespace imgdll::png
