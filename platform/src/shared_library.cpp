/*
 * Owns one loaded library and closes it exactly once. Moves empty the source's handle, so only the
 * destination closes it; failures are kept as text in m_error.
 */
#include "platform/shared_library.h"

#include <utility>

#include "src/native_library.h"

namespace platform {

SharedLibrary SharedLibrary::Open(const std::string& path, SymbolScope scope) {
    native_library::Lookup opened = native_library::Open(path, scope == SymbolScope::Global);
    SharedLibrary library;
    library.m_handle = opened.address;
    // A failed load still returns an object, with a null handle and the reason.
    library.m_error = std::move(opened.failure);
    return library;
}

SharedLibrary::~SharedLibrary() { Close(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        // The library held so far is released before its handle is overwritten, or it would never
        // be closed.
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void* SharedLibrary::SymbolAddress(const char* name) {
    m_error.clear();
    if (m_handle == nullptr) {
        m_error = "no library is loaded";
        return nullptr;
    }
    native_library::Lookup found = native_library::Find(m_handle, name);
    // A null address with an empty error means the symbol exists and its value is null.
    m_error = std::move(found.failure);
    return found.address;
}

// Forgets the handle without closing it, so the library stays loaded, but later symbol lookups
// through this object fail.
void SharedLibrary::KeepLoadedUntilExit() { m_handle = nullptr; }

void SharedLibrary::Close() {
    if (m_handle != nullptr) native_library::Close(std::exchange(m_handle, nullptr));
}

}  // namespace platform
