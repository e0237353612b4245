// Names of temporary files that exist only until a write is committed or given up. A process
// ended by SIGTERM, SIGINT or SIGHUP removes them before it dies, so an interrupted save leaves
// nothing behind. The handlers are installed on first use, only for signals whose action is still
// the default or another program's handler, which is then called after the clean-up.
#pragma once

#include "internal_export.h"

namespace imgdll {

// A registered name, removed from the registry (not from the disk) when it ends.
class IMGDLL_INTERNAL PendingName {
public:
    PendingName() = default;
    ~PendingName() { Forget(); }
    PendingName(const PendingName&) = delete;
    PendingName& operator=(const PendingName&) = delete;

    // Registers `name` (at most 31 bytes) in the folder open as `folder`; false when the registry
    // is full, in which case the name is not created.
    bool Register(int folder, const char* name);
    // The file was renamed or removed: a signal must not remove the name any more.
    void Forget();

private:
    int m_slot = -1;
};

}  // namespace imgdll
