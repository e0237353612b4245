#!/usr/bin/env bash
# Builds every libFuzzer target of imgdll (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each one for a while, seeded with the test corpus files of its format.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]      default 30
#
# Inputs found along the way stay in fuzz/corpus-work/<target>/ (ignored by git) and seed the
# next run; crash, leak, timeout and out-of-memory reproducers of the latest run go to
# fuzz/corpus-work/findings/<target>/. Exits with status 1 when any target found something.
set -euo pipefail
seconds=${1:-30}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS_PER_TARGET]" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
root=$PWD
corpus=${KELVANE_CORPUS_DIR:-$root/../shared/corpus}
build=$root/build-fuzz
work=$root/fuzz/corpus-work

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target fuzz_all

# The corpus folder of a target's format: fuzz_read_jpeg -> jpeg, fuzz_read_tif -> tiff.
corpus_format() {
  local format=${1#fuzz_read_}
  case $format in
    jpg) format=jpeg ;;
    tif) format=tiff ;;
  esac
  echo "$format"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

findings_total=0
summary=()
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets were built" >&2
  exit 1
fi
for target in "${targets[@]}"; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  dir=$work/$name
  findings=$work/findings/$name
  rm -rf "$findings"
  mkdir -p "$dir" "$findings"
  if [[ $name == fuzz_read_* ]]; then
    format=$(corpus_format "$name")
    if [ -d "$corpus/$format" ]; then
      # Copy the seeds flat, named after their path, without replacing earlier copies.
      while IFS= read -r -d '' file; do
        relative=${file#"$corpus/$format/"}
        cp -n "$file" "$dir/seed_${relative//\//_}"
      done < <(find "$corpus/$format" -type f ! -name '*.md' ! -name '*.txt' -print0)
    else
      echo "note: no corpus folder $corpus/$format for $name; starting from nothing" >&2
    fi
  fi
  echo "== $name: ${seconds}s, $(find "$dir" -type f | wc -l) inputs"
  log=$work/$name.log
  status=0
  "$target" "$dir" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -artifact_prefix="$findings/" -print_final_stats=1 > "$log" 2>&1 || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  found=$(find "$findings" -type f | wc -l)
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  if [ "$found" -gt 0 ]; then
    findings_total=$((findings_total + found))
    echo "   FOUND $found problem(s), exit status $status; log: $log"
    grep -m1 -E 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer|LeakSanitizer)|runtime error' "$log" || true
  fi
  summary+=("$(printf '%-28s %12s executions  %3d findings' "$name" "${runs:-?}" "$found")")
done

echo
echo "Fuzzing summary (${seconds}s per target):"
printf '  %s\n' "${summary[@]}"
if [ "$findings_total" -gt 0 ]; then
  echo "Reproducers are in $work/findings/" >&2
  exit 1
fi
