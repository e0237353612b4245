// Loads a companion module of the shared library from the folder the library itself was loaded
// from, once per process, and looks up its entry points.
#pragma once

#include <string>

namespace imgdll {

// The folder of the object holding the library's code (the shared library, or the program a
// static build is linked into), with its trailing slash; empty when unknown, so the dynamic
// loader's own search is used.
std::string LibraryFolder();

// The address of `symbol` in `moduleFile` (a file name, no folder), loading the module on the
// first call; null when the module or the symbol cannot be found. Modules stay loaded.
void* DeferredSymbol(const char* moduleFile, const char* symbol);

// Typed form: a pointer to the entry point `symbol` of the same type as `Function`.
template <typename Function>
Function* DeferredFunction(const char* moduleFile, const char* symbol) {
    return reinterpret_cast<Function*>(DeferredSymbol(moduleFile, symbol));
}

}  // namespace imgdll
