/*
 * Fetches the library's text for an error code and tells a cancelled library call from other
 * failures.
 */
#include "core/files/library_errors.h"

#include "imaging_library.h"

namespace core {

std::string LibraryErrorText(int code) { return ImgErrorText(code); }

bool IsCancelled(const Error& error) {
    return error.code() == Error::Code::Library && error.libraryCode() == IMG_ERR_CANCELLED;
}

}  // namespace core
