#!/usr/bin/env bash
# Builds 3DQuoxel and 3DZendrel and installs them into the bin folder of a Java runtime folder,
# beside libjavai.so (and the Qt plug-in for their message boxes):
#
#   launcher/install-runtime.sh RUNTIME_FOLDER [BUILD_FOLDER]
#
# BUILD_FOLDER defaults to build/ in the repository (configured here if it does not exist yet).
# The applications' jars go to RUNTIME_FOLDER/Quoxel/Quoxel.jar and
# RUNTIME_FOLDER/Zendrel/Zendrel.jar. The virtual machine used is RUNTIME_FOLDER/lib/server/libjvm.so
# when it exists (a JDK's own folder, or a link to a JDK's lib folder), else the JDK found when
# the launchers were built.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 RUNTIME_FOLDER [BUILD_FOLDER]" >&2
  exit 2
fi
repository=$(cd "$(dirname "$0")/.." && pwd)
runtime=$1
build=${2:-$repository/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repository" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j2 --target 3DQuoxel 3DZendrel
cmake --install "$build" --component launcher --prefix "$runtime"
mkdir -p "$runtime/Quoxel" "$runtime/Zendrel"
echo "Installed into $runtime/bin. Put the applications' jars in $runtime/Quoxel/Quoxel.jar and $runtime/Zendrel/Zendrel.jar."
