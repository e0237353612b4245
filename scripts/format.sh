#!/usr/bin/env bash
# Formats every C++ file of the tree with .clang-format; with --check only reports the files
# that differ and fails (CI runs it that way).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp')
if [ "${1:-}" = --check ]; then
  clang-format --dry-run -Werror "${files[@]}"
  echo "clang-format: every file follows .clang-format"
else
  clang-format -i "${files[@]}"
fi
