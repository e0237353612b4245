/*
 * Supplies the per-program names, texts and start signature that let one start routine serve both
 * launchers. The initialisers go to the members by position, so their order has to follow
 * LauncherProfile.
 */
#include "launcher/launcher_profile.h"

namespace launcher {

const LauncherProfile& QuoxelProfile() {
    static constexpr LauncherProfile profile{
        "3D Quoxel",
        "Quoxel/Quoxel.jar",
        "Quoxel",
        "()V",
        StartArguments::None,
        "3D Quoxel",
        "3D Quoxel",
        "Can't find Quoxel class",
        "Can't find Quoxel.start",
        "Please reinstall 3D Quoxel",
        "3D Quoxel Exception!",
    };
    return profile;
}

const LauncherProfile& ZendrelProfile() {
    // The signature and StartArguments must agree: IntegerAndFolder passes the int and the String
    // named here.
    static constexpr LauncherProfile profile{
        "3D Zendrel",
        "Zendrel/Zendrel.jar",
        "Zendrel",
        "(ILjava/lang/String;)V",
        StartArguments::IntegerAndFolder,
        "Zendrel",
        kZendrelFrameworkTitle,
        "Can't find Zendrel class",
        "Can't find Zendrel.start",
        "Please reinstall Zendrel",
        "Zendrel Exception!",
    };
    return profile;
}

}  // namespace launcher
