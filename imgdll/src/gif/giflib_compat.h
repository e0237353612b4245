// The giflib calls whose signatures changed between releases, behind one spelling.
#pragma once

#include <gif_lib.h>

#if !defined(GIFLIB_MAJOR) || GIFLIB_MAJOR < 5
#error "giflib 5.0 or newer is needed (DGifOpen/EGifOpen with an error argument)"
#endif

namespace imgdll::gif {

// giflib 5.1 added the error argument to DGifCloseFile and EGifCloseFile.
inline int CloseGifReader(GifFileType* gif) {
#if GIFLIB_MAJOR > 5 || (GIFLIB_MAJOR == 5 && GIFLIB_MINOR >= 1)
    int error = 0;
    return DGifCloseFile(gif, &error);
#else
    return DGifCloseFile(gif);
#endif
}

inline int CloseGifWriter(GifFileType* gif) {
#if GIFLIB_MAJOR > 5 || (GIFLIB_MAJOR == 5 && GIFLIB_MINOR >= 1)
    int error = 0;
    return EGifCloseFile(gif, &error);
#else
    return EGifCloseFile(gif);
#endif
}

}  // namespace imgdll::gif
