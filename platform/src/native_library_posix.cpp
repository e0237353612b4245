#if !defined(_WIN32)

#include "src/native_library.h"

#include <dlfcn.h>

namespace platform::native_library {
namespace {

std::string LastError(const char* fallback) {
    const char* reason = ::dlerror();
    return reason != nullptr ? reason : fallback;
}

}  // namespace

void* Open(const std::string& path, bool globalSymbols, std::string& error) {
    ::dlerror();  // forget a failure of someone else's earlier call
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | (globalSymbols ? RTLD_GLOBAL : RTLD_LOCAL));
    if (handle == nullptr) error = LastError("cannot load the library");
    return handle;
}

void* Find(void* handle, const char* name, std::string& error) {
    ::dlerror();
    void* address = ::dlsym(handle, name);
    // A symbol may have the address null; only dlerror tells a missing one apart.
    if (address == nullptr) error = LastError("");
    return address;
}

void Close(void* handle) { ::dlclose(handle); }

}  // namespace platform::native_library

#endif
