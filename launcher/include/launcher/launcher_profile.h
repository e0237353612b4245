// What distinguishes 3DQuoxel from 3DZendrel: product words, main class, start method and the
// captions of their message boxes. Everything else both launchers share.
#pragma once

namespace launcher {

// Title of 3DZendrel's application object; the caption of its framework message boxes.
inline constexpr char kZendrelFrameworkTitle[] = "3DZendrel";

// Integer handed to Zendrel.start: the version of this calling convention (the string is the
// launcher directory).
inline constexpr int kZendrelStartInterfaceVersion = 1;

enum class StartArguments {
    None,              // start()
    IntegerAndFolder,  // start(int interfaceVersion, String launcherDirectory)
};

struct LauncherProfile {
    const char* displayName;     // in the JIT captions and the outdated-JIT message
    const char* applicationJar;  // relative to the runtime folder
    const char* mainClass;       // as given to FindClass
    const char* startSignature;
    StartArguments startArguments;
    const char* messageCaption;  // caption of the launcher's own message boxes
    const char* createFailureCaption;
    const char* classNotFoundText;
    const char* startNotFoundText;
    const char* exceptionText;
    const char* exceptionCaption;
};

const LauncherProfile& QuoxelProfile();
const LauncherProfile& ZendrelProfile();

}  // namespace launcher
