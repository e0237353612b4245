// The session's picture information: loaded with its file, gone with it, and carried by the
// saved files of the types that can hold it unless the session keeps none.
#include "core/errors/error_texts.h"
#include "core/files/saving.h"
#include "core/geometry/geometry.h"
#include "core_test_support.h"
#include "imaging_library_handle.hpp"
#include "support/geometry_on_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core {
namespace {

using geometry_on_session::ComputeGeometry;

using namespace testing_support;

// A minimal EXIF block: IFD0 with Make "Kelv".
const std::vector<uint8_t> kCameraBlock = {'I',  'I',  42,  0,   8, 0, 0, 0,  // header, IFD0 at 8
                                           1,    0,                           // one entry
                                           0x0F, 0x01, 2,   0,   5, 0, 0, 0,
                                           26,   0,    0,   0,  // Make, ASCII, 5 bytes at 26
                                           0,    0,    0,   0,  // no next directory
                                           'K',  'e',  'l', 'v', 0};

// Reads the information back through the library, independently of the session. A file without any
// gives a null handle and so an empty vector, which lets callers compare both cases with ==.
std::vector<uint8_t> InfoOf(const std::string& file) {
    const imgdll::OwnedHandle handle(ImgReadPictureInfo(file.c_str()));
    if (!handle) return {};
    const imgdll::HandleLock bytes = handle.Lock();
    // The bytes are copied into the result before the lock and then the handle are released, in
    // reverse order of their declaration.
    return {bytes.begin(), bytes.end()};
}

// Writes photo.jpg anew at each call and returns its path. The write is checked with EXPECT
// because ASSERT returns without a value, which a function returning a string can't do.
std::string PhotoWithCamera(const TempFolder& folder) {
    std::string photo = folder.File("photo.jpg");
    const std::vector<uint8_t> rgb = MakePixels(64, 48, Gradient);
    const ImgPictureInfo info{kCameraBlock.data(), kCameraBlock.size()};
    EXPECT_EQ(ImgWriteJpegWithInfo(photo.c_str(), rgb.data(), 64, 48, 90, 0, &info), 1);
    return photo;
}

TEST(PictureInformation, LoadedWithTheFileAndGoneWithIt) {
    TempFolder folder;
    ImageSession s;
    ASSERT_FALSE(LoadSourceImage(s, PhotoWithCamera(folder)));
    EXPECT_EQ(s.source.pictureInfo, InfoOf(folder.File("photo.jpg")));
    // Without this check the comparison above would also pass if both sides were empty.
    EXPECT_FALSE(s.source.pictureInfo.empty());
    InstallPixels(s, 8, 8);  // as the built-in picture is installed
    EXPECT_TRUE(s.source.pictureInfo.empty());

    ASSERT_TRUE(WriteTestJpeg(folder.File("plain.jpg"), 16, 16));
    // The photo is loaded again first, so that the plain file has something to clear.
    ASSERT_FALSE(LoadSourceImage(s, PhotoWithCamera(folder)));
    ASSERT_FALSE(LoadSourceImage(s, folder.File("plain.jpg")));
    EXPECT_TRUE(s.source.pictureInfo.empty());

    ImageSession keepsNone;
    // Set before loading: here it is the load that must leave the information out.
    keepsNone.options.keepPictureInformation = false;
    ASSERT_FALSE(LoadSourceImage(keepsNone, PhotoWithCamera(folder)));
    EXPECT_TRUE(keepsNone.source.pictureInfo.empty());
}

struct TypeCarries {
    int type;
    bool carries;
};

class SavedPictureInformation : public testing::TestWithParam<TypeCarries> {};

// Here the choice to keep is made after loading, so the session holds the information in both
// rounds and the save alone must drop it.
TEST_P(SavedPictureInformation, CarriedByJpegPngWebpAndAvifOnly) {
    TempFolder folder;
    for (const bool keep : {true, false}) {
        ImageSession s;
        s.geometry.m_nOutputSize = 32;
        ASSERT_FALSE(LoadSourceImage(s, PhotoWithCamera(folder)));
        ComputeGeometry(s, 100);
        s.options.keepPictureInformation = keep;
        // A bool converts to 1 or 0, giving out1 and out0, so the second round can't read the
        // first one's file. Neither name has an extension that could ask for a type.
        const std::string out = folder.File("out" + std::to_string(keep));
        s.files.m_strOutputFile = out;
        s.mode.m_bPreviewSaving = true;  // writes the session's type
        s.options.m_nSaveAs = GetParam().type;
        const Error error = SaveOutput(s);
        // The texts are tested for emptiness because front() on an empty vector is undefined.
        ASSERT_FALSE(error) << "type " << GetParam().type << " keep " << keep << ": "
                            << (ErrorTexts(error).empty() ? "" : ErrorTexts(error).front());
        // For a type that carries it, the block must come back byte for byte, although the picture
        // itself was reduced from 64 to 32 pixels wide.
        EXPECT_EQ(InfoOf(out),
                  keep && GetParam().carries ? s.source.pictureInfo : std::vector<uint8_t>{})
            << "type " << GetParam().type << " keep " << keep;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, SavedPictureInformation,
    testing::Values(TypeCarries{kOutputJpeg, true}, TypeCarries{kOutputPng24, true},
                    TypeCarries{kOutputPng8, true}, TypeCarries{kOutputWebp, true},
                    TypeCarries{kOutputAvif, true}, TypeCarries{kOutputBmp24, false},
                    TypeCarries{kOutputBmp8, false},
                    TypeCarries{kOutputIndexedTransparent, false}));

}  // namespace
}  // namespace core
