#include "jvm_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "platform/executable_path.h"

namespace javai {
namespace {

std::optional<JvmLibrary> OpenJvmLibrary() {
    const std::string path = JvmLibraryPath();
    // Global, as the JDK's own launcher loads it, so the JDK's other libraries bind to it.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "libjavai: cannot load the Java virtual machine: %s\n", ::dlerror());
        return std::nullopt;
    }
    JvmLibrary library;
    library.GetDefaultJavaVMInitArgs = reinterpret_cast<decltype(library.GetDefaultJavaVMInitArgs)>(
        ::dlsym(handle, "JNI_GetDefaultJavaVMInitArgs"));
    library.CreateJavaVM =
        reinterpret_cast<decltype(library.CreateJavaVM)>(::dlsym(handle, "JNI_CreateJavaVM"));
    if (library.GetDefaultJavaVMInitArgs == nullptr || library.CreateJavaVM == nullptr) {
        std::fprintf(stderr, "libjavai: %s lacks the JNI invocation interface\n", path.c_str());
        return std::nullopt;
    }
    return library;  // the handle stays open for the life of the process
}

}  // namespace

std::string JvmLibraryPath() {
    const std::string programDirectory = platform::ExecutableDirectory();
    if (!programDirectory.empty()) {
        const std::string runtimeJvm = programDirectory + "/../lib/server/libjvm.so";
        if (::access(runtimeJvm.c_str(), F_OK) == 0) return runtimeJvm;
    }
    return KELVANE_BUILD_JVM_LIBRARY;
}

const JvmLibrary* LoadJvmLibrary() {
    static const std::optional<JvmLibrary> library = OpenJvmLibrary();
    return library ? &*library : nullptr;
}

}  // namespace javai
