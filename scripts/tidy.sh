#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over every source file of the build in BUILD_DIR (default build/,
# configured first: it reads compile_commands.json) and fails on any warning.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
root="$(pwd)"
run-clang-tidy -p "$build" -j "$(nproc)" -quiet \
  "^${root}/(core|platform|ui|trimora|tessaly|imgdll|launcher|brozel|bench|tests|resources)/" \
  > "$build/clang-tidy.log" 2>&1 || {
  grep -E "(warning|error):" "$build/clang-tidy.log" | sort -u >&2 || true
  echo "clang-tidy found problems; the whole report is in $build/clang-tidy.log" >&2
  exit 1
}
echo "clang-tidy: no findings"
