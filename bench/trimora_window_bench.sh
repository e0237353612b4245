#!/usr/bin/env bash
# Times Trimora's main window on generated 12 and 24 MP photo-like pictures (offscreen platform): the
# re-render after an end of scroll of the zoom slider (goal: under 150 ms), the same render
# through the core alone, the smooth/sharpen slider's re-render, and one step of a crop-frame
# drag with the area it repaints (goal: the frame's outline only, no render while dragging), one
# step of every control that re-renders the output, plain and with sharpening (goal: 16 ms
# median, 33 ms at worst), and the live file size from a slider's release to its figure (goal:
# 250 ms for outputs up to 1024).
#
# Usage: bench/trimora_window_bench.sh [build folder, default build/] [extra driver options]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target trimora_window_bench
QT_QPA_PLATFORM=offscreen "$build/bin/trimora_window_bench" --width 4000 --height 3000 --repeat 15 "$@"
QT_QPA_PLATFORM=offscreen "$build/bin/trimora_window_bench" --width 6000 --height 4000 --repeat 9 "$@"
