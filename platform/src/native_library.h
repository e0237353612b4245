// The operating system's calls behind SharedLibrary: one implementation per platform.
#pragma once

#include <string>

namespace platform::native_library {

// A handle, or null with `error` set.
void* Open(const std::string& path, bool globalSymbols, std::string& error);

// The symbol's address, or null with `error` set.
void* Find(void* handle, const char* name, std::string& error);

void Close(void* handle);

}  // namespace platform::native_library
