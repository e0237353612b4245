/*
 * Finds libjvm, loads it and keeps its two invocation entry points for the whole process.
 * LoadJvmLibrary runs OpenJvmLibrary on its first call, which asks JvmLibraryPath where to look.
 */
#include "javai/src/jvm_library.h"

#include <unistd.h>

#include <cstdio>
#include <optional>

#include "platform/executable_path.h"
#include "platform/shared_library.h"

namespace javai {
namespace {

std::optional<JvmLibrary> OpenJvmLibrary() {
    const std::string path = JvmLibraryPath();
    // Global, as the JDK's own launcher loads it, so the JDK's other libraries bind to it.
    platform::SharedLibrary jvm =
        platform::SharedLibrary::Open(path, platform::SymbolScope::Global);
    if (!jvm.IsOpen()) {
        std::fprintf(stderr, "libjavai: cannot load the Java virtual machine: %s\n",
                     jvm.Error().c_str());
        return std::nullopt;
    }
    JvmLibrary library;
    library.GetDefaultJavaVMInitArgs =
        jvm.Symbol<decltype(library.GetDefaultJavaVMInitArgs)>("JNI_GetDefaultJavaVMInitArgs");
    library.CreateJavaVM = jvm.Symbol<decltype(library.CreateJavaVM)>("JNI_CreateJavaVM");
    // Never unloaded: a virtual machine, once created, runs until the process ends.
    jvm.KeepLoadedUntilExit();
    // Both entry points are required; a library with only one of them counts as not loaded.
    if (library.GetDefaultJavaVMInitArgs == nullptr || library.CreateJavaVM == nullptr) {
        std::fprintf(stderr, "libjavai: %s lacks the JNI invocation interface\n", path.c_str());
        return std::nullopt;
    }
    return library;
}

}  // namespace

std::string JvmLibraryPath() {
    const std::string programDirectory = platform::ExecutableDirectory();
    // With an empty folder the path would start at the file system's root.
    if (!programDirectory.empty()) {
        std::string runtimeJvm = programDirectory + "/../lib/server/libjvm.so";
        // Only existence is tested, so a file that is present but cannot be loaded ends in an
        // error, not in the fallback.
        if (::access(runtimeJvm.c_str(), F_OK) == 0) return runtimeJvm;
    }
    return KELVANE_BUILD_JVM_LIBRARY;
}

const JvmLibrary* LoadJvmLibrary() {
    // A failure is remembered too: later calls return null without a new attempt or a second
    // message.
    static const std::optional<JvmLibrary> library = OpenJvmLibrary();
    return library ? &*library : nullptr;
}

}  // namespace javai
