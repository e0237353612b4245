#include "core/files/library_errors.h"

#include "imaging_library.h"

namespace core {

std::string LibraryErrorText(int code) { return ImgErrorText(code); }

}  // namespace core
