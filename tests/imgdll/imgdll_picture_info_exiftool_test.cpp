// End to end through the library: a phone photo tagged by exiftool, its picture information read
// and written into every format that carries it, and exiftool's view of each written file.
#include "codec_test_support.h"
#include "support/exiftool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using codec_test::ScratchDir;

// Writes one small picture through each writer twice, with a phone photo's information and
// without, and lets exiftool judge the files. The information starts in a JPEG that exiftool tags,
// is read back by ImgReadPictureInfo, and reaches the writers as a pointer and size into the
// locked handle. Written files and reports share one order, so a position alone tells which result
// to expect. Without exiftool the test is skipped.
constexpr unsigned kWidth = 48;
constexpr unsigned kHeight = 32;

std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> rgb(kWidth * kHeight * 3);
    // The cast wraps modulo 256, so i = 52 gives 260 - 256 = 4.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 5);
    return rgb;
}

// Fits the palette writer to the signature the table needs. It ignores the RGB pixels: all indices
// are 0, the only entry the palette has.
int WritePng8(const char* file, const uint8_t*, const ImgPictureInfo* info) {
    const std::vector<uint8_t> indices(kWidth * kHeight, 0);
    const ImgPaletteEntry palette[1] = {{10, 20, 30, 0}};
    return ImgWritePng8WithInfo(file, indices.data(), kWidth, kHeight, 1, palette, info);
}

struct Format {
    const char* file;
    int (*write)(const char* file, const uint8_t* rgb, const ImgPictureInfo* info);
};

const Format kFormats[] = {
    {"out.jpg",
     [](const char* file, const uint8_t* rgb, const ImgPictureInfo* info) {
         return ImgWriteJpegWithInfo(file, rgb, kWidth, kHeight, 85, 0, info);
     }},
    {"out.png",
     [](const char* file, const uint8_t* rgb, const ImgPictureInfo* info) {
         return ImgWritePng24WithInfo(file, rgb, kWidth, kHeight, info);
     }},
    {"out8.png", WritePng8},
    {"out.webp",
     [](const char* file, const uint8_t* rgb, const ImgPictureInfo* info) {
         return ImgWriteWebp(file, rgb, kWidth, kHeight, 85, info);
     }},
    {"out.avif",
     [](const char* file, const uint8_t* rgb, const ImgPictureInfo* info) {
         return ImgWriteAvif(file, rgb, kWidth, kHeight, 60, info);
     }},
};

// exiftool's report of each of `files`, read in one run (it starts slowly).
std::vector<std::string> ExiftoolReports(const std::vector<codec_test::fs::path>& files) {
    // Asks for JSON, with group names on the tags and raw numbers instead of formatted text.
    std::vector<std::string> arguments = {"-j", "-G1", "-n"};
    for (const auto& file : files) arguments.push_back(file.string());
    // Takes the working directory from the first file, so the list must not be empty.
    const std::string json =
        test_support::RunExiftool(arguments, files.front().parent_path()).stdOut;
    // One object per file, in the order given, each opening with its "SourceFile".
    std::vector<std::string> reports;
    size_t start = json.find("\"SourceFile\"");
    while (start != std::string::npos) {
        // Starting one past the current match finds the next object; when there is none, npos
        // makes substr take the rest.
        const size_t next = json.find("\"SourceFile\"", start + 1);
        reports.push_back(json.substr(start, next == std::string::npos ? next : next - start));
        start = next;
    }
    return reports;
}

TEST(WrittenWithPhotoInformation, ExiftoolFindsTheKeptInformationOnly) {
    if (!test_support::HaveExiftool()) GTEST_SKIP() << test_support::kExiftool << " not found";
    ScratchDir dir;
    const std::vector<uint8_t> rgb = Pixels();
    const auto photo = dir.File("photo.jpg");
    ASSERT_EQ(ImgWriteJpeg(photo.string().c_str(), rgb.data(), kWidth, kHeight, 90, 1, 0), 1);
    ASSERT_TRUE(test_support::TagAsPhonePhoto(photo));

    const imgdll::OwnedHandle handle(ImgReadPictureInfo(photo.string().c_str()));
    ASSERT_TRUE(handle);
    // info points into this block, so the lock has to last until the final write.
    const imgdll::HandleLock block = handle.Lock();
    const ImgPictureInfo info{block.data(), block.size()};
    // Each format with the information, then without.
    std::vector<codec_test::fs::path> written;
    for (const Format& format : kFormats) {
        // The cast gives both list elements the same type, without which the loop's list could not
        // be deduced.
        for (const ImgPictureInfo* carried : {&info, static_cast<const ImgPictureInfo*>(nullptr)}) {
            written.push_back(dir.File((carried ? "kept_" : "none_") + std::string(format.file)));
            ASSERT_EQ(format.write(written.back().string().c_str(), rgb.data(), carried), 1)
                << written.back() << ": error " << ImgGetLastError();
        }
    }
    const std::vector<std::string> reports = ExiftoolReports(written);
    // Stops here on a missing report, since the loop indexes both lists together.
    ASSERT_EQ(reports.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(written[i].filename().string());
        // Files were added in pairs: 0 is kept_out.jpg, 1 none_out.jpg, 2 kept_out.png, so even
        // positions carry the information.
        if (i % 2 == 0) {
            test_support::ExpectPhotoInformationKept(reports[i]);
        } else {
            test_support::ExpectNoPictureInformation(reports[i]);
        }
    }
}

}  // namespace
