/*
 * Prepares the files and environment that the Java virtual machine finds when it starts. Paths are
 * built from the launcher's own directory: first an outdated symcjit.dll there is swapped for the
 * waiting newsymcjit.dll, then the class path is built and handed over both as CLASSPATH and
 * through the caller's pointer. A swap that fails shows a warning and the preparation goes on. All
 * of it has to happen before the virtual machine is created.
 */
#include "launcher/java_environment.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/executable_path.h"
#include "platform/file_times.h"
#include "platform/message_box.h"

namespace launcher {
namespace {

void ShowJitFailure(const LauncherProfile& profile, const char* what) {
    platform::ShowMessageBox(std::string(profile.displayName) + " - " + what,
                             OutdatedJitMessage(profile), platform::MessageButtons::Ok,
                             platform::MessageIcon::Warning);
}

}  // namespace

std::string LauncherDirectory() { return platform::ExecutableDirectory(); }

// Joins the entries with ':' without checking that they exist. For "/opt/rt/bin" the list begins
// "/opt/rt/bin/../lib/classes.jar:/opt/rt/bin/../lib/rt.jar", and the application's jar comes
// third.
std::string BuildClassPathList(const std::string& launcherDirectory,
                               const LauncherProfile& profile) {
    const std::string fragments[] = {
        "/../lib/classes.jar", "/../lib/rt.jar",      std::string("/../") + profile.applicationJar,
        "/../lib/i18n.jar",    "/../lib/classes.zip",
    };
    std::string list;
    for (const std::string& fragment : fragments) {
        if (!list.empty()) list += ':';
        list += launcherDirectory + fragment;
    }
    return list;
}

std::string OutdatedJitMessage(const LauncherProfile& profile) {
    const std::string name = profile.displayName;
    return name +
           " has detected an older version of symcjit.dll. This usually means that another "
           "Kelvane product was installed over an existing installation of " +
           name + ". Please contact Kelvane to obtain the newer version of symcjit.dll.";
}

void ReplaceOldJitDll(const LauncherProfile& profile, const std::string& launcherDirectory) {
    const std::string jitPath = launcherDirectory + "/symcjit.dll";
    const std::string newJitPath = launcherDirectory + "/newsymcjit.dll";

    // No symcjit.dll, or one whose time cannot be read, means nothing to replace; a time equal to
    // JitCutoffTime still counts as old.
    const std::optional<int64_t> modified = platform::FileModificationTime(jitPath);
    if (!modified) return;
    // The cut-off is compared as the signed 32-bit time of the original file systems.
    if (static_cast<int32_t>(*modified) > JitCutoffTime) return;

    // Checked before the delete, so the old file stays when there is nothing to put in its place.
    if (::access(newJitPath.c_str(), F_OK) != 0) {
        ShowJitFailure(profile, "New DLL missing");
        return;
    }
    if (::unlink(jitPath.c_str()) != 0) {
        ShowJitFailure(profile, "Error on Delete");
        return;
    }
    // rename() moves the directory entry, so the file keeps its own times.
    if (std::rename(newJitPath.c_str(), jitPath.c_str()) != 0)
        ShowJitFailure(profile, "Error on Rename");
}

void PrepareJavaEnvironmentIn(const LauncherProfile& profile, const std::string& launcherDirectory,
                              char** classpath) {
    // Owned by the launcher for the rest of the process: the virtual machine reads it while it
    // starts.
    static std::string classPathList;

    ReplaceOldJitDll(profile, launcherDirectory);
    // Assigning again can move the string's buffer, so a pointer handed out by an earlier call
    // must not be used after this.
    classPathList = BuildClassPathList(launcherDirectory, profile);
    // setenv copies; children started later inherit both changes.
    ::setenv("CLASSPATH", classPathList.c_str(), 1);
    ::unsetenv("JAVA_HOME");
    *classpath = classPathList.data();
}

void PrepareJavaEnvironment(const LauncherProfile& profile, char** classpath) {
    PrepareJavaEnvironmentIn(profile, LauncherDirectory(), classpath);
}

}  // namespace launcher
