// libFuzzer target: the writers as a round trip. The input is decoded (its first byte picks the
// reader: JPEG, PNG or GIF), every output type is written from the picture and read back; the
// sizes must survive every type and the pixels the lossless ones. A mismatch aborts.
#include "gif/gif_reader.h"
#include "imaging_library.h"
#include "imaging_library_handle.hpp"
#include "jpeg/jpeg_reader.h"
#include "png/png_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One private folder for the whole run, removed at exit. A plain array: the exit handler runs
// after static strings are gone.
char g_folder[] = "/tmp/kelvane-fuzz-write-XXXXXX";

void RemoveFolder() {
    // Every file name the target writes has to be listed here, because rmdir removes only an empty
    // folder. Names that were never written simply fail to be removed, which is ignored.
    for (const char* name : {"a.jpg", "a.png", "b.png", "a.bmp", "b.bmp", "c.bmp", "a.gif"}) {
        std::remove((std::string(g_folder) + "/" + name).c_str());
    }
    rmdir(g_folder);
}

std::string Folder() {
    // The static initialiser runs once, on the first call, so later inputs reuse the same folder
    // and overwrite its files. mkdtemp fills in the X characters of g_folder in place, and the
    // handler is registered only after the folder exists.
    static const bool kMade = [] {
        if (mkdtemp(g_folder) == nullptr) std::abort();
        std::atexit(RemoveFolder);
        return true;
    }();
    return kMade ? g_folder : "";
}

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgb;
};

// Copies the pixels out so that the picture outlives the library's handle. A null handle gives an
// empty 0 x 0 picture whatever sizes were passed in, and callers recognise a failed read by that.
Picture Take(ImgHandle handle, unsigned width, unsigned height) {
    const imgdll::OwnedHandle owned(handle);
    Picture picture;
    if (!owned) return picture;
    // Declared after the owner, so the lock is destroyed before the handle it refers to.
    const imgdll::HandleLock bytes = owned.Lock();
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(bytes.begin(), bytes.end());
    return picture;
}

Picture Decode(const uint8_t* data, size_t size) {
    // The first byte is the selector and not part of the image, so the stream starts at the
    // second; the caller guarantees at least two bytes. The stream is opened for reading only,
    // which is why casting away const is acceptable.
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
    if (stream == nullptr) return {};
    unsigned width = 0;
    unsigned height = 0;
    ImgHandle handle = nullptr;
    // The remainder picks the reader: a first byte of 6 selects JPEG, 7 PNG and 8 GIF.
    switch (data[0] % 3) {
        case 0: handle = imgdll::jpeg::ReadJpegStream(stream, &width, &height); break;
        case 1: handle = imgdll::png::ReadPngStream(stream, &width, &height); break;
        default: {
            ImgColorRef colour = 0;
            handle = imgdll::gif::ReadGifStream(stream, &width, &height, &colour);
        }
    }
    std::fclose(stream);
    return Take(handle, width, height);
}

Picture ReadBack(const std::string& file) {
    unsigned width = 0;
    unsigned height = 0;
    // The last three characters choose the reader. An unknown extension leaves the handle null, so
    // the result is empty and fails the caller's size check.
    const std::string extension = file.substr(file.size() - 3);
    ImgHandle handle = nullptr;
    if (extension == "jpg") handle = ImgReadJpeg(file.c_str(), &width, &height);
    if (extension == "png") handle = ImgReadPng(file.c_str(), &width, &height);
    if (extension == "bmp") handle = ImgReadBmp(file.c_str(), &width, &height);
    if (extension == "gif") {
        ImgColorRef colour = 0;
        handle = ImgReadGif(file.c_str(), &width, &height, &colour);
    }
    return Take(handle, width, height);
}

// Aborting makes libFuzzer record the input as a crash, and unlike assert it also works in builds
// that define NDEBUG.
void Expect(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Picture picture = Decode(data, size);
    // Large pictures only slow the search down; the writers' sizes are fuzzed by the readers.
    if (picture.rgb.empty() || uint64_t{picture.width} * picture.height > (1u << 16)) return 0;
    const unsigned w = picture.width;
    const unsigned h = picture.height;
    const uint8_t* rgb = picture.rgb.data();
    const std::string dir = Folder();

    Expect(ImgWritePng24((dir + "/a.png").c_str(), rgb, w, h, 0, 0) != 0);
    Expect(ImgWriteBmp24((dir + "/a.bmp").c_str(), rgb, w, h) != 0);
    // The first byte also varies the JPEG arguments: 7, which chose the PNG reader, passes 7 and
    // then 1 in the last place.
    Expect(ImgWriteJpeg((dir + "/a.jpg").c_str(), rgb, w, h, data[0], 1, data[0] & 1) != 0);
    for (const char* name : {"a.png", "a.bmp"}) {
        const Picture back = ReadBack(dir + "/" + name);
        // PNG and 24-bit BMP are lossless, so every byte must match as well as the size.
        Expect(back.width == w && back.height == h && back.rgb == picture.rgb);
    }
    const Picture jpeg = ReadBack(dir + "/a.jpg");
    // JPEG compression changes pixel values, so only the size can be compared.
    Expect(jpeg.width == w && jpeg.height == h);

    // One byte per pixel, even for the 16-colour pass that is written with 4 bits per pixel.
    std::vector<uint8_t> indices(size_t{w} * h);
    std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> palette{};
    for (const int colours : {256, 16}) {
        // A zero result skips the writers for this colour count without treating the input as a
        // failure.
        if (ImgQuantize(rgb, indices.data(), w, h, colours, palette.data()) == 0) continue;
        const bool wide = colours == 256;
        Expect(ImgWriteBmpIndexed((dir + (wide ? "/b.bmp" : "/c.bmp")).c_str(), indices.data(), w,
                                  h, wide ? 8 : 4, colours, palette.data()) != 0);
        // The 8-bit PNG and the GIF are written from the 256-colour pass only; the 16-colour pass
        // yields just c.bmp.
        if (wide) {
            Expect(ImgWritePng8((dir + "/b.png").c_str(), indices.data(), w, h, colours,
                                palette.data(), 0, 0) != 0);
            Expect(ImgWriteIndexedTransparent((dir + "/a.gif").c_str(), indices.data(), w, h,
                                              IMG_RGB(1, 2, 3), -1, palette.data()) != 0);
        }
    }
    for (const char* name : {"b.bmp", "c.bmp", "b.png", "a.gif"}) {
        if (access((dir + "/" + name).c_str(), F_OK) != 0) continue;
        const Picture back = ReadBack(dir + "/" + name);
        // Reducing the picture to a palette may alter its colours, so the indexed files are held
        // to the size alone.
        Expect(back.width == w && back.height == h);
    }
    return 0;
}
