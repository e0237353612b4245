// The step between reading the virtual machine's default start-up arguments and creating it:
// repair an outdated JIT library beside the launcher, publish the application's class path in
// CLASSPATH (and drop JAVA_HOME), and hand the same class path to the virtual machine.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/launcher_profile.h"

namespace launcher {

// 1998-04-23 12:08:53 UTC. A symcjit.dll modified at or before it is replaced.
inline constexpr int32_t JitCutoffTime = 893333333;

// Folder of the launcher's executable without a trailing separator ("" at the root).
std::string LauncherDirectory();

// The five class-path entries for a launcher in launcherDirectory, joined by ':'. The entries
// keep their ".." and are not checked for existence.
std::string BuildClassPathList(const std::string& launcherDirectory,
                               const LauncherProfile& profile);

// Replaces launcherDirectory/symcjit.dll by newsymcjit.dll when its modification time, as a
// signed 32-bit count of seconds, is not after JitCutoffTime. Failures are shown as message
// boxes; a missing symcjit.dll is skipped silently.
void ReplaceOldJitDll(const LauncherProfile& profile, const std::string& launcherDirectory);

// Runs ReplaceOldJitDll, sets CLASSPATH and removes JAVA_HOME for this process and its children,
// and points *classpath at a launcher-owned copy of the class-path list, replacing the default.
// The string stays valid until the process ends.
void PrepareJavaEnvironment(const LauncherProfile& profile, char** classpath);

// The same for a launcher directory given by the caller.
void PrepareJavaEnvironmentIn(const LauncherProfile& profile, const std::string& launcherDirectory,
                              char** classpath);

// Text of the outdated-JIT message box.
std::string OutdatedJitMessage(const LauncherProfile& profile);

}  // namespace launcher
