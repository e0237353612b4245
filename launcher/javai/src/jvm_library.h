// The installed JDK's libjvm, loaded on first use.
#pragma once

#include <jni.h>

#include <string>

namespace javai {

struct JvmLibrary {
    jint(JNICALL* GetDefaultJavaVMInitArgs)(void* args) = nullptr;
    jint(JNICALL* CreateJavaVM)(JavaVM** vm, void** env, void* args) = nullptr;
};

// Where libjvm is looked for: the runtime the program is installed in (lib/server/libjvm.so in
// the folder above the program's folder, as a JDK lays it out) when that file exists, else the
// JDK this library was built against.
std::string JvmLibraryPath();

// Loads libjvm once per process and returns its entry points, or null (after printing why to
// standard error) when it cannot be loaded.
const JvmLibrary* LoadJvmLibrary();

}  // namespace javai
