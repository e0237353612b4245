// libjpeg's fatal errors, as the decoding and encoding glue turn them into the library's codes:
// memory and a failed write keep their own codes, anything else is what the glue names.
#include "jpeg/jpeg_error_escape.h"

#include "imaging_library.h"

#include <jerror.h>

#include <gtest/gtest.h>

namespace {

// Raises libjpeg's fatal error `message` through `escape` and returns the code it ended with.
// No C++ object lives in this frame across setjmp.
int CodeOfFatalError(imgdll::jpeg::JpegErrorEscape* escape, jpeg_compress_struct* cinfo,
                     int message, int otherErrors) {
    imgdll::jpeg::UseErrorEscape(*reinterpret_cast<j_common_ptr>(cinfo), *escape, otherErrors);
    if (setjmp(escape->escape)) return escape->code;
    cinfo->err->msg_code = message;
    cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    return -1;  // not reached: error_exit does not return
}

TEST(JpegErrorEscape, FatalErrorsBecomeTheLibrarysCodes) {
    struct Case {
        int message;
        int otherErrors;
        int expected;
    };
    const Case cases[] = {
        {JERR_OUT_OF_MEMORY, IMG_ERR_BAD_JPEG, IMG_ERR_NO_MEMORY},
        {JERR_NO_BACKING_STORE, IMG_ERR_BAD_JPEG, IMG_ERR_NO_MEMORY},
        {JERR_FILE_WRITE, IMG_ERR_INTERNAL, IMG_ERR_FILE_WRITE},
        {JERR_BAD_HUFF_TABLE, IMG_ERR_BAD_JPEG, IMG_ERR_BAD_JPEG},
        {JERR_BAD_STATE, IMG_ERR_INTERNAL, IMG_ERR_INTERNAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        imgdll::jpeg::JpegErrorEscape escape{};
        jpeg_compress_struct cinfo{};
        EXPECT_EQ(CodeOfFatalError(&escape, &cinfo, c.message, c.otherErrors), c.expected);
    }
}

TEST(JpegErrorEscape, WarningsAreNeitherPrintedNorFatal) {
    imgdll::jpeg::JpegErrorEscape escape{};
    jpeg_compress_struct cinfo{};
    imgdll::jpeg::UseErrorEscape(*reinterpret_cast<j_common_ptr>(&cinfo), escape, IMG_ERR_BAD_JPEG);
    testing::internal::CaptureStderr();
    cinfo.err->msg_code = JWRN_JPEG_EOF;
    cinfo.err->emit_message(reinterpret_cast<j_common_ptr>(&cinfo), -1);
    cinfo.err->output_message(reinterpret_cast<j_common_ptr>(&cinfo));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
