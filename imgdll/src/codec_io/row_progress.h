// How the codec glue reports rows done without knowing the library's progress state: a plain
// function pointer and context, safe to call between the C libraries' calls.
#pragma once

#include "library_state.h"

namespace imgdll {

struct RowProgress {
    bool (*rowsDone)(void* context, unsigned rows) = nullptr;
    void* context = nullptr;

    // False when the operation must stop.
    bool Report(unsigned rows) const { return rowsDone == nullptr || rowsDone(context, rows); }
};

// Rows reported to this thread's progress callback through `ticker`.
inline RowProgress ProgressThrough(ProgressTicker& ticker) {
    return {[](void* context, unsigned rows) {
                return static_cast<ProgressTicker*>(context)->Tick(rows);
            },
            &ticker};
}

}  // namespace imgdll
