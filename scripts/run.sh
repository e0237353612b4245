#!/usr/bin/env bash
# Installs what is needed, builds Trimora (build/, only what changed) and runs it with the given
# arguments. Where no display can be opened and no arguments were given, it says so and makes an
# unattended run instead: the built-in picture, reduced to 256 pixels, written as a JPEG.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j"$(nproc)" --target trimora trimora_picture_generator display_check

# The question trimora asks itself: can the Qt platform in effect really be opened?
has_display() {
  build/bin/display_check 2>/dev/null
}

if has_display || [ $# -gt 0 ]; then
  exec build/bin/trimora "$@"
fi

build/bin/display_check || true
echo "Making an unattended run instead: trimora /B 100 /S 256 <sample picture> /O <output>"
out_dir=$(mktemp -d "${TMPDIR:-/tmp}/trimora-run.XXXXXX")
build/bin/trimora_picture_generator "$out_dir/sample.bmp"
status=0
KELVANE_NONINTERACTIVE=1 build/bin/trimora /B 100 /S 256 "$out_dir/sample.bmp" /O "$out_dir/sample-256.jpg" || status=$?
if [ "$status" -eq 0 ]; then
  echo "Input:  $out_dir/sample.bmp (300 x 225, the built-in picture)"
  echo "Output: $out_dir/sample-256.jpg (256 x 192 JPEG)"
else
  echo "The unattended run failed with exit code $status." >&2
fi
exit "$status"
