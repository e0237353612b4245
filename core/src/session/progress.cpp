#include "core/session/progress.h"

#include "core/geometry/geometry.h"

namespace core {
namespace {

// The library's callback has no user data; the sink is kept per thread, as the library keeps
// its callback.
thread_local ProgressSink* t_progressSink = nullptr;

int ForwardProgress(unsigned done, unsigned total) {
    if (t_progressSink == nullptr) return 1;
    t_progressSink->ShowProgress(ProgressPercent(done, total));
    return t_progressSink->StopRequested() ? 0 : 1;
}

}  // namespace

void InstallProgressCallback(ProgressSink* sink) {
    t_progressSink = sink;
    ImgSetProgressCallback(sink != nullptr ? &ForwardProgress : nullptr);
}

int ProgressPercent(unsigned done, unsigned total) {
    if (total == 0) return 0;
    return TruncToInt(static_cast<double>(done) / total * 100.0);
}

int ProgressHideThreshold(const ImageSession& s) {
    const Geometry& g = s.geometry;
    // A square output goes by N alone; a fitted one by both sides of its target.
    if (s.program->layout == OutputLayout::Square) return g.m_nOutputSize < 100 ? 90 : 98;
    return g.m_nTargetWidth >= 155 && g.m_nTargetHeight >= 155 ? 98 : 90;
}

}  // namespace core
