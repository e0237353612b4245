// The library's progress reports, passed to whoever shows them.
#pragma once

#include "core/session/image_session.h"

namespace core {

// Receives the progress of a long library operation, 0..100, and may stop it.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void ShowProgress(int percent) = 0;
    // True once the operation should stop: the library then fails it as cancelled.
    virtual bool StopRequested() const { return false; }
};

// Registers the library's progress callback for this thread, forwarding to `sink` (null removes
// it). The callback computes done / total x 100, truncated, and continues unless the sink asks
// to stop.
void InstallProgressCallback(ProgressSink* sink);

// done / total x 100 in floating point, truncated; 0 when total is 0.
int ProgressPercent(unsigned done, unsigned total);

// The percentage from which ShowProgress hides the progress bar: for a fitted output 98 when both
// target sides are at least 155, else 90; for a square output 90 when N is below 100, else 98.
int ProgressHideThreshold(const ImageSession& session);

}  // namespace core
