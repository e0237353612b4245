/*
 * Runs a Java application inside the launcher's process through JNI: default arguments,
 * environment, virtual machine, main class, then its static start method. Each step uses what the
 * one before it produced; a step that fails shows a warning and returns, and the caller gets no
 * result. The arguments and the machine's pointers live in file-level variables, which a further
 * call would overwrite.
 */
#include "launcher/start_java_application.h"

#include "javai/jdk1_1_init_args.h"
#include "launcher/java_environment.h"
#include "platform/message_box.h"

namespace launcher {
namespace {

void ShowWarning(const char* caption, const char* text) {
    platform::ShowMessageBox(caption, text, platform::MessageButtons::Ok,
                             platform::MessageIcon::Warning);
}

// Held once per process: the virtual machine may still read them until it is destroyed or the
// process ends.
JDK1_1InitArgs g_initArgs;
JavaVM* g_javaVm = nullptr;
JNIEnv* g_env = nullptr;

}  // namespace

JavaVmEntryPoints ImportedJavaVmEntryPoints() {
    return JavaVmEntryPoints{&JNI_GetDefaultJavaVMInitArgs, &JNI_CreateJavaVM};
}

void StartJavaApplication(const LauncherProfile& profile, const JavaVmEntryPoints& entryPoints) {
    g_initArgs = JDK1_1InitArgs{};
    g_initArgs.version = JNI_VERSION_1_1;
    entryPoints.getDefaultJavaVMInitArgs(&g_initArgs);
    // A classpath still null after the call is taken as the failure; the call's own return value
    // is not used.
    if (g_initArgs.classpath == nullptr) {
        ShowWarning(profile.messageCaption, "Can't initialize the Java Virtual Machine");
        return;
    }

    // Replaces the default class path, so it has to come before createJavaVM reads the arguments.
    PrepareJavaEnvironment(profile, &g_initArgs.classpath);

    if (entryPoints.createJavaVM(&g_javaVm, reinterpret_cast<void**>(&g_env), &g_initArgs) < 0) {
        ShowWarning(profile.createFailureCaption, "Can't create the Java Virtual Machine");
        return;
    }

    const jclass mainClass = g_env->FindClass(profile.mainClass);
    if (mainClass == nullptr) {
        ShowWarning(profile.messageCaption, profile.classNotFoundText);
        return;
    }
    const jmethodID start = g_env->GetStaticMethodID(mainClass, "start", profile.startSignature);
    if (start == nullptr) {
        ShowWarning(profile.messageCaption, profile.startNotFoundText);
        return;
    }

    if (profile.startArguments == StartArguments::IntegerAndFolder) {
        const jstring folder = g_env->NewStringUTF(LauncherDirectory().c_str());
        if (folder == nullptr) {
            ShowWarning(profile.messageCaption, "Out of memory");
            return;
        }
        // The call is variadic, so the compiler cannot check the arguments against startSignature;
        // jint{} fixes the type that its "I" expects.
        g_env->CallStaticVoidMethod(mainClass, start, jint{kZendrelStartInterfaceVersion}, folder);
    } else {
        g_env->CallStaticVoidMethod(mainClass, start);
    }

    // An exception thrown by start stays pending in g_env until ExceptionDescribe prints and
    // clears it.
    if (g_env->ExceptionOccurred() != nullptr) {
        g_env->ExceptionDescribe();
        ShowWarning(profile.exceptionCaption, profile.exceptionText);
    }
    // Returns once this is the virtual machine's last non-daemon thread.
    g_javaVm->DestroyJavaVM();
}

}  // namespace launcher
