// The two exports of libjavai: the JNI invocation entry points for JDK 1.1 start-up records,
// carried out by the installed JDK's libjvm.
#include <jni.h>

#include "javai/jdk1_1_init_args.h"
#include "javai/jdk1_1_options.h"
#include "javai/src/jvm_library.h"

namespace {

// Both record types begin with their jint version, so it can be read before the record's type is
// known. The callers rule out null first.
jint RequestedVersion(const void* args) { return *static_cast<const jint*>(args); }

// JNI versions grow numerically: JNI_VERSION_1_1 is 0x00010001 and fails the test, 0x00010002 and
// above pass.
bool IsCurrentInterface(jint version) { return version >= JNI_VERSION_1_2; }

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* args) {
    if (args == nullptr) return JNI_ERR;
    const jint version = RequestedVersion(args);
    if (version == JNI_VERSION_1_1) {
        // Answered without loading libjvm, so the 1.1 defaults are available even where no virtual
        // machine can be loaded.
        javai::FillJdk1_1Defaults(*static_cast<JDK1_1InitArgs*>(args));
        return JNI_OK;
    }
    if (!IsCurrentInterface(version)) return JNI_EVERSION;
    const javai::JvmLibrary* jvm = javai::LoadJvmLibrary();
    return jvm == nullptr ? JNI_ERR : jvm->GetDefaultJavaVMInitArgs(args);
}

extern "C" JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
    if (vm == nullptr || env == nullptr || args == nullptr) return JNI_ERR;
    const jint version = RequestedVersion(args);
    if (version != JNI_VERSION_1_1 && !IsCurrentInterface(version)) return JNI_EVERSION;
    const javai::JvmLibrary* jvm = javai::LoadJvmLibrary();
    if (jvm == nullptr) return JNI_ERR;
    if (IsCurrentInterface(version)) return jvm->CreateJavaVM(vm, env, args);

    // The argument record passed on points into this object's strings, so it must stay alive until
    // CreateJavaVM returns.
    javai::ModernVmOptions options(*static_cast<const JDK1_1InitArgs*>(args));
    return jvm->CreateJavaVM(vm, env, &options.InitArgs());
}
