#include "core/progress.h"

#include "core/geometry.h"

namespace core {
namespace {

// The library's callback has no user data; the window is kept per thread, as the library keeps
// its callback.
thread_local WindowOperations* t_progressWindow = nullptr;

int ForwardProgress(unsigned done, unsigned total) {
    if (t_progressWindow != nullptr) t_progressWindow->ShowProgress(ProgressPercent(done, total));
    return 1;
}

}  // namespace

void InstallProgressCallback(WindowOperations* window) {
    t_progressWindow = window;
    ImgSetProgressCallback(window != nullptr ? &ForwardProgress : nullptr);
}

int ProgressPercent(unsigned done, unsigned total) {
    if (total == 0) return 0;
    return TruncToInt(static_cast<double>(done) / total * 100.0);
}

int ProgressHideThreshold(const ImageSession& s) {
    return s.m_nTargetWidth >= 155 && s.m_nTargetHeight >= 155 ? 98 : 90;
}

}  // namespace core
