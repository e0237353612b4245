// Creates the Java virtual machine in this process, calls the application's static start method
// and hands the virtual machine back once the application's last non-daemon thread has ended.
#pragma once

#include <jni.h>

#include "launcher/launcher_profile.h"

namespace launcher {

// The two invocation entry points; by default those that libjavai exports.
struct JavaVmEntryPoints {
    jint(JNICALL* getDefaultJavaVMInitArgs)(void* args);
    jint(JNICALL* createJavaVM)(JavaVM** vm, void** env, void* args);
};

JavaVmEntryPoints ImportedJavaVmEntryPoints();

// Runs the start sequence once. Every failure shows one warning box and ends the sequence; a
// failure after the virtual machine exists leaves it in place for the process's exit.
void StartJavaApplication(const LauncherProfile& profile,
                          const JavaVmEntryPoints& entryPoints = ImportedJavaVmEntryPoints());

}  // namespace launcher
