// How the libjpeg glue turns libjpeg's fatal errors into the library's codes. libjpeg reports
// them by calling error_exit, which must not return: ours records the code and longjmps to the
// setjmp of the glue function that is running, which returns that code. Warnings are tolerated
// and never printed. Include only from the glue's .cpp files: setjmp stays there.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace imgdll::jpeg {

struct JpegErrorEscape {
    jpeg_error_mgr pub;  // first, so libjpeg's pointer is this record's
    std::jmp_buf escape;
    int code;
    int otherErrors;  // the code for a fatal error that is neither memory nor a failed write
};

// Makes `escape` the error manager of `cinfo`; `otherErrors` is the code for fatal errors
// other than running out of memory (IMG_ERR_NO_MEMORY) and a failed write (IMG_ERR_FILE_WRITE).
void UseErrorEscape(jpeg_common_struct& cinfo, JpegErrorEscape& escape, int otherErrors);

// Ends the running libjpeg call with `code`, through the setjmp of the glue function.
[[noreturn]] void EscapeWith(j_common_ptr cinfo, int code);

}  // namespace imgdll::jpeg
