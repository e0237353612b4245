// How every writer puts its file in place: the target is opened for replacement, the encoder
// writes between the first and the last progress report, and only then is the new file
// committed. A failure or a cancel leaves the old file as it was and no temporary behind.
#pragma once

#include "codec_io/replacing_file.h"
#include "codec_io/with_progress.h"
#include "imaging_library.h"
#include "library_state.h"

#include <cstdio>

namespace imgdll {

// `encode(std::FILE*, ProgressTicker&)` writes the file's bytes and returns an IMG_ERR_ code;
// `rows` is the total its ticker counts to. Returns 1, or 0 with the failure recorded as the
// library's last error (IMG_ERR_FILE_OPEN, the encoder's code, IMG_ERR_CANCELLED or
// IMG_ERR_FILE_WRITE).
template <typename Encode>
int ReplaceWithProgress(const char* file, unsigned rows, Encode&& encode) {
    ReplacingFile output(file);
    if (output.stream() == nullptr) return Fail(IMG_ERR_FILE_OPEN);
    if (const int code = WithProgress(
            rows, [&](ProgressTicker& ticker) { return encode(output.stream(), ticker); });
        code != IMG_ERR_NONE) {
        return Fail(code);
    }
    if (!output.Commit()) return Fail(IMG_ERR_FILE_WRITE);
    return Succeed();
}

}  // namespace imgdll
