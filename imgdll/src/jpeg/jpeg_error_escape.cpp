/*
 * Replaces libjpeg's standard error handling, which would print and exit, with a jump back into
 * the glue. UseErrorEscape must run before any other libjpeg call on the object; from then on
 * OnFatalError picks the code and EscapeWith stores it and jumps.
 */
#include "jpeg/jpeg_error_escape.h"

#include "imaging_library.h"

#include <jerror.h>

namespace imgdll::jpeg {
namespace {

[[noreturn]] void OnFatalError(j_common_ptr cinfo) {
    const auto* escape = reinterpret_cast<const JpegErrorEscape*>(cinfo->err);
    switch (cinfo->err->msg_code) {
        // The cases need no break, since EscapeWith does not return.
        case JERR_FILE_WRITE: EscapeWith(cinfo, IMG_ERR_FILE_WRITE);
        case JERR_OUT_OF_MEMORY:
        case JERR_NO_BACKING_STORE: EscapeWith(cinfo, IMG_ERR_NO_MEMORY);
        default: EscapeWith(cinfo, escape->otherErrors);
    }
}

void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

}  // namespace

void UseErrorEscape(jpeg_common_struct& cinfo, JpegErrorEscape& escape, int otherErrors) {
    // Fills the whole callback table, so the replacements must follow it.
    cinfo.err = jpeg_std_error(&escape.pub);
    escape.pub.error_exit = OnFatalError;
    escape.pub.emit_message = IgnoreMessage;
    escape.pub.output_message = IgnoreOutput;
    escape.otherErrors = otherErrors;
}

void EscapeWith(j_common_ptr cinfo, int code) {
    auto* escape = reinterpret_cast<JpegErrorEscape*>(cinfo->err);
    escape->code = code;
    std::longjmp(escape->escape, 1);
}

}  // namespace imgdll::jpeg
