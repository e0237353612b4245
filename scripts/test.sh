#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: once in an optimised build and
# once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export KELVANE_NONINTERACTIVE=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_WERROR=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
# Without the shared corpus beside the clone its tests skip themselves; say so where it shows.
corpus=$(sed -n 's/^KELVANE_CORPUS_DIR:PATH=//p' build/CMakeCache.txt)
[ -f "$corpus/MANIFEST.tsv" ] ||
  echo "test corpus not found at $corpus: the corpus tests were skipped (each says so)"

# Static checks of every source (.clang-tidy), warnings as errors, and the layout (.clang-format).
scripts/tidy.sh build
scripts/format.sh --check

# Tests labelled "nosan" start a Java virtual machine, which does not run under the sanitizers.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_SANITIZE=ON \
  -DKELVANE_WERROR=ON
cmake --build build-sanitize -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-sanitize && ctest --output-on-failure -j"$jobs" -LE nosan)

# A short fuzzing smoke run of the imaging library's readers and resizers (clang, libFuzzer,
# ASan+UBSan): 5 seconds per target; KELVANE_SKIP_FUZZ=1 leaves it out. scripts/fuzz.sh runs
# them for longer. The smoke run keeps its corpus in a temporary folder of its own.
if [ "${KELVANE_SKIP_FUZZ:-0}" != 1 ]; then
  fuzz_work=$(mktemp -d)
  trap 'rm -rf "$fuzz_work"' EXIT
  KELVANE_FUZZ_WORK=$fuzz_work scripts/fuzz.sh 5
fi
