#include "deferred/module_loader.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace imgdll {

std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DeferredSymbol), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    const std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

void* DeferredSymbol(const char* moduleFile, const char* symbol) {
    // dlopen counts references and returns the same module on every call, so the lock only keeps
    // two first uses from loading it side by side.
    static std::mutex loading;
    const std::lock_guard<std::mutex> lock(loading);
    const std::string path = LibraryFolder() + moduleFile;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) return nullptr;
    void* address = dlsym(module, symbol);
    // RTLD_NODELETE keeps the module mapped after this reference is dropped.
    dlclose(module);
    return address;
}

}  // namespace imgdll
