// Marks the internal functions that the shared library's companion modules (libimgdll_tiff.so,
// libimgdll_quantize.so) call back into it: they share its per-thread last error, progress
// callback and memory handles. Everything else internal stays hidden; none of this is part of
// the public interface in imaging_library.h.
#pragma once

#if defined(_WIN32)
#define IMGDLL_INTERNAL
#else
#define IMGDLL_INTERNAL __attribute__((visibility("default")))
#endif
