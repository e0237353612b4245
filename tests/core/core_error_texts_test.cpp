// Errors as values: each failure's code and context become their exact message text only at
// the reporter, one message box per failure of the chain, in order.
#include "core/errors/error_texts.h"

#include "core/errors/error_report.h"
#include "imaging_library.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core {
namespace {

// Checks that failures travel as Error values and turn into text at the end of the path. An Error
// holds a code with its context and can have further failures appended; ErrorTexts turns that
// chain into one string per failure, and ReportError shows those strings under a caption. The
// tests go the same way: single errors first, then the context of library errors, then chains, and
// finally the boxes as they appear on standard error.
TEST(ErrorTexts, EachCodeWithItsContextGivesItsExactText) {
    // Library codes without a text, here 15 and -1, fall back to "No error", yet the Error still
    // counts as a failure. The bound 4294967295 is the largest 32-bit unsigned value; formatted as
    // a signed number it would print as -1.
    const struct {
        Error error;
        Error::Code code;
        const char* text;
    } cases[] = {
        {Error::Library(IMG_ERR_NO_MEMORY), Error::Code::Library, "Error : out of memory"},
        {Error::Library(IMG_ERR_FILE_OPEN), Error::Code::Library, "Error on file open"},
        {Error::Library(IMG_ERR_BAD_JPEG), Error::Code::Library, "Bad jpg file"},
        {Error::Library(IMG_ERR_PNG_INTERNAL), Error::Code::Library,
         "Internal PNG creation error - possibly bad params"},
        {Error::Library(15), Error::Code::Library, "No error"},  // a code without a text
        {Error::Library(-1), Error::Code::Library, "No error"},
        {Error::OutOfMemory(), Error::Code::OutOfMemory, "Out of memory."},
        {Error::CouldNotReadImage(), Error::Code::CouldNotReadImage, "Could not read image file"},
        {Error::LockFailed(), Error::Code::LockFailed, "Failed to lock ptr"},
        {Error::IntegerOutOfRange(16, 1024), Error::Code::IntegerOutOfRange,
         "Please enter an integer between 16 and 1024."},
        {Error::IntegerOutOfRange(32, 4294967295u), Error::Code::IntegerOutOfRange,
         "Please enter an integer between 32 and 4294967295."},
        {Error::NotANumber(), Error::Code::NotANumber, "Please enter a positive integer."},
        {Error::DropRefused(), Error::Code::DropRefused,
         "Drag and Drop is not supported when running from 3DQuoxel"},
        {Error::NoViewer(".BMP"), Error::Code::NoViewer,
         "Sorry - No viewer available for this type of file: .BMP"},
        {Error::TipsFileTrouble(), Error::Code::TipsFileTrouble, "Trouble reading the tips file"},
        {Error::NoDisplay(), Error::Code::NoDisplay,
         "No display can be opened for the main window"},
        {Error::WindowModuleNotLoaded("libx.so: cannot open shared object file"),
         Error::Code::WindowModuleNotLoaded,
         "The main window cannot be loaded: libx.so: cannot open shared object file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(c.error);
        EXPECT_EQ(c.error.code(), c.code);
        // Comparing with a one-element vector also proves that a single failure yields exactly one
        // text.
        EXPECT_EQ(ErrorTexts(c.error), std::vector<std::string>{c.text});
    }
}

TEST(ErrorTexts, TheLibraryCodeIsKeptAsContext) {
    EXPECT_EQ(Error::Library(IMG_ERR_BAD_GIF).libraryCode(), IMG_ERR_BAD_GIF);
    // The last error of this thread, read when the failure is recorded.
    ASSERT_EQ(ImgHandleLock(nullptr), nullptr);
    // This must directly follow the failed lock: another library call in between could replace the
    // thread's last error. The ASSERT above ends the test if the lock succeeds, since the code
    // read here would then not belong to it.
    const Error error = Error::LastLibraryError();
    EXPECT_EQ(error.libraryCode(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ErrorTexts(error), std::vector<std::string>{"Bad user param"});
}

TEST(ErrorTexts, AChainKeepsItsOrderAndTheFirstFailureNamesTheError) {
    const Error none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.code(), Error::Code::None);
    EXPECT_TRUE(ErrorTexts(none).empty());

    // Append returns the error it was called on, so calls can be chained. Appending an empty Error
    // adds nothing: of the four errors joined here, three give a text.
    Error error = Error::Library(IMG_ERR_BAD_JPEG).Append(Error::CouldNotReadImage());
    error.Append(none).Append(Error::OutOfMemory());
    EXPECT_EQ(error.code(), Error::Code::Library);
    EXPECT_EQ(
        ErrorTexts(error),
        (std::vector<std::string>{"Bad jpg file", "Could not read image file", "Out of memory."}));

    // An empty Error takes the code of the first failure appended to it, so a caller can start
    // with an empty one and collect failures.
    Error later;
    later.Append(Error::LockFailed());
    EXPECT_EQ(later.code(), Error::Code::LockFailed);
    EXPECT_EQ(ErrorTexts(later), std::vector<std::string>{"Failed to lock ptr"});
}

// Without a presenter every box prints "caption: text" on standard error: one line per failure.
TEST(ReportError, ShowsEachFailureInItsOwnBoxUnderTheCaption) {
    // Has to come before the reports, because the expected text reaches standard error only while
    // no presenter is set.
    platform::SetMessageBoxPresenter(nullptr);
    testing::internal::CaptureStderr();
    ReportError("Trimora", Error::Library(IMG_ERR_FILE_OPEN).Append(Error::CouldNotReadImage()));
    // An empty Error has no texts and therefore shows no box: the expected output has no line for
    // this call.
    ReportError("Trimora", Error{});
    ReportError("Tessaly", Error::NoViewer(".PNG"));
    // GetCapturedStderr also ends the capture, so it can be read once. Comparing the whole string
    // fixes the order of the lines and rules out extra ones.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Trimora: Error on file open\n"
              "Trimora: Could not read image file\n"
              "Tessaly: Sorry - No viewer available for this type of file: .PNG\n");
}

}  // namespace
}  // namespace core
