// What libpng alone needs to read a PNG as RGB: every row inflated, unfiltered and expanded to
// 8-bit RGB, one row at a time into one row buffer, nothing kept.
//
// Usage: png_row_floor FILE...   (exit 1 when a file cannot be read)
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

bool DecodeRows(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::perror(path);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool done = false;
    std::vector<png_byte> row;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        row.resize(png_get_rowbytes(png, info));
        const png_uint_32 height = png_get_image_height(png, info);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
        png_read_end(png, nullptr);
        done = true;
    } else {
        std::fprintf(stderr, "png_row_floor: %s cannot be read\n", path);
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    std::fclose(file);
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    int failed = 0;
    for (int i = 1; i < argc; ++i) failed |= DecodeRows(argv[i]) ? 0 : 1;
    return failed;
}
