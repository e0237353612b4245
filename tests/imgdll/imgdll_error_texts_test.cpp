// ImgErrorText: the fixed text of every error code, "No error" for 0 and any unknown code. The
// codes are written as numbers: programs store and compare them as numbers, so a renumbered
// constant must fail here too.
#include "imaging_library.h"

#include <gtest/gtest.h>

namespace {

struct ErrorText {
    int code;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {0, "No error"},
    {1, "Error : out of memory"},
    {2, "Error on file open"},
    {3, "Error on file read"},
    {4, "Error on file write"},
    {5, "Bad user param"},
    {6, "Bad BMP file"},
    {7, "We don't do RLE BMP files"},
    {8, "Bad GIF file"},
    {9, "Bad jpg file"},
    {10, "Device error"},
    {11, "GetDIBits error"},
    {12, "No GIF support.."},
    {13, "Resource Not Found"},
    {14, "Operation cancelled by callback"},
    {15, "No error"},  // a gap in the numbering, not a code
    {16, "Internal PNG creation error - possibly bad params"},
    {17, "Internal ImgDLL error"},
    {18, "Font creation error"},
    {19, "No error"},
    {-1, "No error"},
    {1000, "No error"},
};

TEST(ErrorText, EveryCodeHasItsFixedTextAndUnknownCodesNone) {
    for (const ErrorText& row : kErrorTexts) {
        const char* text = ImgErrorText(row.code);
        ASSERT_NE(text, nullptr) << "code " << row.code;
        EXPECT_STREQ(text, row.text) << "code " << row.code;
    }
}

}  // namespace
