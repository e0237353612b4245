#include "core/unattended_runs.h"

#include "core/adjustments.h"
#include "core/geometry.h"
#include "core/geometry_policy.h"
#include "core/image_loading.h"
#include "core/saving.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>
#include <string>

namespace core {
namespace {

// One line on standard error, "<program>: <file>: <what> (<the error's first text>)"; the
// program is the session's title in lower case, as the command is typed.
void SayWhyUnattendedRunFailed(const ImageSession& s, const std::string& file, const char* what,
                               const Error& error) {
    std::string line;
    for (const char c : s.Title())
        line += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    line.append(": ").append(file).append(": ").append(what);
    if (error) line.append(" (").append(error.texts().front()).append(")");
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Runs one step of an unattended run; an allocation that fails anywhere in it (a std::string, a
// vector) fails the step like the library's own "out of memory" does, rather than ending the
// process.
template <typename Step>
Error OutOfMemoryAsError(Step step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory();
    }
}

}  // namespace

void PrepareBatchGeometry(ImageSession& s) {
    s.mode.m_bStandalone = false;
    s.options.m_bDecimate = true;
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;
    if (s.geometry.m_nOutputSize > w && h < s.geometry.m_nOutputSize)
        s.geometry.m_nOutputSize = std::max(w, h);
    ComputeGeometry(s, s.geometry.m_nZoom);

    SourceRect& crop = s.geometry.m_rcCrop;
    if (s.geometry.m_nZoom == 100) {
        // The whole source: (0, 0, W, H), which the pipeline takes as "no cut-out".
        const unsigned c = std::max(w, h);
        crop.left = c < w ? static_cast<int>((w - c) / 2) : 0;
        crop.top = c < h ? static_cast<int>((h - c) / 2) : 0;
        crop.right = static_cast<int>(std::min<unsigned>(crop.left + c, w));
        crop.bottom = static_cast<int>(std::min<unsigned>(crop.top + c, h));
        return;
    }
    // Another zoom: the extent that zoom gives, centred in the source (rather than the single
    // centre pixel the whole-image rule would leave).
    const int spanX = crop.right - crop.left;
    const int spanY = crop.bottom - crop.top;
    crop.left = std::max((static_cast<int>(w) - 1 - spanX) / 2, 0);
    crop.top = std::max((static_cast<int>(h) - 1 - spanY) / 2, 0);
    crop.right = std::min(crop.left + spanX, static_cast<int>(w) - 1);
    crop.bottom = std::min(crop.top + spanY, static_cast<int>(h) - 1);
}

void PrepareRestoreGeometry(ImageSession& s) {
    SetBlurPosition(s, s.adjustments.m_nBlurPos);
    s.mode.m_bStandalone = false;
    s.Geometry().ComputeGeometry(s, s.geometry.m_nZoom);
    s.geometry.m_rcCrop = s.geometry.m_rcRestore;
}

unsigned BatchReducedLongSide(const ImageSession& s) {
    return s.geometry.m_nZoom == 100 ? s.geometry.m_nOutputSize : 0;
}

Error RunBatch(ImageSession& s) {
    s.Geometry().PrepareBatchGeometry(s);
    return SaveOutput(s);
}

Error RunRestore(ImageSession& s) {
    PrepareRestoreGeometry(s);
    return SaveOutput(s);
}

int RunUnattended(ImageSession& s, const StartOptions& options, int mode) {
    StartOptions unattended = options;
    unattended.stateFile.clear();
    ApplyStartOptions(s, unattended);
    s.mode.m_bBatch = true;

    const bool batch = mode == kStartBatch;
    const unsigned reduced = batch ? s.Geometry().BatchReducedLongSide(s) : 0;
    if (const Error error = OutOfMemoryAsError(
            [&] { return LoadSourceImage(s, s.files.m_strImageFile, reduced); })) {
        SayWhyUnattendedRunFailed(s, s.files.m_strImageFile, "cannot be read", error);
        return 1;
    }
    if (const Error error =
            OutOfMemoryAsError([&] { return batch ? RunBatch(s) : RunRestore(s); })) {
        SayWhyUnattendedRunFailed(s, s.files.m_strOutputFile, "cannot be written", error);
        return 1;
    }
    return 0;
}

}  // namespace core
