// The entropy-decoding floor of reading a JPEG: every scan is Huffman-decoded and everything
// after it (dequantising, the inverse DCT, upsampling, colour conversion) is skipped. No reader
// of the file can take less. libjpeg-turbo at 1/8 scale with every output row but the last
// skipped.
//
// Usage: jpeg_entropy_floor FILE...   (exit 1 when a file cannot be read)
// jpeglib.h uses size_t and FILE without declaring them.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <vector>

namespace {

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void OnError(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    std::fprintf(stderr, "jpeg_entropy_floor: %s\n", text);
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

bool DecodeEntropyOnly(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::perror(path);
        return false;
    }
    jpeg_decompress_struct info{};
    ErrorExit error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnError;
    bool done = false;
    if (setjmp(error.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        info.scale_num = 1;
        info.scale_denom = 8;
        info.dct_method = JDCT_IFAST;
        jpeg_start_decompress(&info);
        // A skip to the very end returns at once without decoding anything: skip all rows but
        // the last (the entropy decoder runs through them), then read that one.
        if (info.output_height > 1) jpeg_skip_scanlines(&info, info.output_height - 1);
        std::vector<JSAMPLE> row(static_cast<size_t>(info.output_width) * info.output_components);
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        jpeg_finish_decompress(&info);
        done = true;
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    int failed = 0;
    for (int i = 1; i < argc; ++i) failed |= DecodeEntropyOnly(argv[i]) ? 0 : 1;
    return failed;
}
