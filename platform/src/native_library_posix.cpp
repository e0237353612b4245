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

Lookup Open(const std::string& path, bool globalSymbols) {
    ::dlerror();  // forget a failure of someone else's earlier call
    Lookup opened;
    opened.address = ::dlopen(path.c_str(), RTLD_NOW | (globalSymbols ? RTLD_GLOBAL : RTLD_LOCAL));
    if (opened.address == nullptr) opened.failure = LastError("cannot load the library");
    return opened;
}

Lookup Find(void* handle, const char* name) {
    ::dlerror();
    Lookup found;
    found.address = ::dlsym(handle, name);
    // A symbol may have the address null; only dlerror tells a missing one apart.
    if (found.address == nullptr) found.failure = LastError("");
    return found;
}

void Close(void* handle) { ::dlclose(handle); }

}  // namespace platform::native_library

#endif
