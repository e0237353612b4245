// The operating system's calls behind SharedLibrary: one implementation per platform.
#pragma once

#include <string>

namespace platform::native_library {

// A library handle or a symbol's address; null with `failure` saying why.
struct Lookup {
    void* address = nullptr;
    std::string failure;
};

Lookup Open(const std::string& path, bool globalSymbols);

Lookup Find(void* handle, const char* name);

void Close(void* handle);

}  // namespace platform::native_library
