// A read-only file mapping that survives the file being shortened under it. Touching a mapped
// page past a file's end raises SIGBUS, which would end the process; while a guarded mapping is
// registered, one process-wide handler answers such a fault inside it by putting zero-filled
// pages in place of the lost ones and noting that the file was cut short. The access then
// completes, the decoder reads zeros and finishes, and the reader reports a read error.
//
// No jump leaves the handler: a longjmp out of a decoder would skip the destructors of the C++
// objects on its way. A fault outside every guarded mapping goes to the handler that was there
// before (or to the default action, which ends the process as before).
#pragma once

#include "internal_export.h"

#include <cstddef>
#include <cstdint>

namespace imgdll {

class IMGDLL_INTERNAL GuardedMapping {
public:
    GuardedMapping() = default;
    ~GuardedMapping() { Unmap(); }
    GuardedMapping(const GuardedMapping&) = delete;
    GuardedMapping& operator=(const GuardedMapping&) = delete;
    GuardedMapping(GuardedMapping&& other) noexcept;
    GuardedMapping& operator=(GuardedMapping&& other) noexcept;

    // Maps the first `length` bytes of `fd` read-only (`shared`: MAP_SHARED, else MAP_PRIVATE).
    // False when the system refuses the mapping or every guard slot is taken; the caller then
    // reads the file instead.
    bool Map(int fd, size_t length, bool shared);
    void Unmap();

    uint8_t* data() const { return m_base; }
    size_t size() const { return m_length; }
    explicit operator bool() const { return m_base != nullptr; }

    // True once a page past the file's end was touched: the bytes read there were zeros.
    bool CutShort() const;

private:
    uint8_t* m_base = nullptr;
    size_t m_length = 0;
    int m_slot = -1;
};

}  // namespace imgdll
