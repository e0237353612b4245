// A shared library loaded while the program runs, owned by one object that unloads it once.
#pragma once

#include <string>
#include <type_traits>

namespace platform {

// Whether the library's symbols also serve the libraries loaded after it (RTLD_GLOBAL), or
// only lookups through this object (RTLD_LOCAL).
enum class SymbolScope { Local, Global };

class SharedLibrary {
public:
    // Loads the library at `path`, binding all its symbols at once. When that fails, the result
    // holds no library and Error() says why.
    static SharedLibrary Open(const std::string& path, SymbolScope scope);

    SharedLibrary() = default;  // holds no library
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool IsOpen() const { return m_handle != nullptr; }

    // Why the last Open or Symbol failed; empty when it did not.
    const std::string& Error() const { return m_error; }

    // The symbol `name` as a function or object pointer of type T; null (and Error() set) when
    // the library does not define it or no library is held.
    template <typename T>
    T Symbol(const char* name) {
        static_assert(std::is_pointer_v<T>, "a symbol is looked up as a pointer");
        return reinterpret_cast<T>(SymbolAddress(name));
    }
    void* SymbolAddress(const char* name);

    // Leaves the library loaded until the process ends; this object holds no library afterwards.
    // For libraries whose code can still run once their owner is gone: a virtual machine's
    // threads, functions registered with a toolkit.
    void KeepLoadedUntilExit();

private:
    void Close();

    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace platform
