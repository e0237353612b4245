// The progress every long operation reports: (0, total) before the work, (total, total) after
// it, and the rows in between through the ticker the work is given. A callback that asks to stop
// at either end, or in between, ends the operation with IMG_ERR_CANCELLED.
#pragma once

#include "imaging_library.h"
#include "library_state.h"

#include <optional>

namespace imgdll {

// Runs `work(ProgressTicker&)`, which returns an IMG_ERR_ code, between the first and the last
// report; its code when it fails.
template <typename Work>
int WithProgress(unsigned total, Work&& work) {
    ProgressTicker ticker(total);
    if (!ticker.Tick(0)) return IMG_ERR_CANCELLED;
    if (const int code = work(ticker); code != IMG_ERR_NONE) return code;
    return ticker.Finish() ? IMG_ERR_NONE : IMG_ERR_CANCELLED;
}

// The same for work that reports only when `report` is set (a decoder serving both a file reader
// and an in-memory conversion): `work(ProgressTicker*)` is given null otherwise.
template <typename Work>
int WithProgressIf(bool report, unsigned total, Work&& work) {
    if (!report) return work(static_cast<ProgressTicker*>(nullptr));
    return WithProgress(total, [&](ProgressTicker& ticker) { return work(&ticker); });
}

}  // namespace imgdll
