#!/usr/bin/env bash
# Builds every libFuzzer target (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each one for a while, seeded with the test corpus files of its format and guided by its
# dictionary (fuzz/dict/), then replays the committed past findings (tests/fuzz-findings/).
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET_PATTERN]    default 30 seconds, every target
#
# Inputs found along the way stay in a corpus folder outside the repository,
# $KELVANE_FUZZ_WORK (default ~/.cache/kelvane-fuzz), one folder per target, and seed the next
# run; crash, leak, timeout and out-of-memory reproducers of the latest run go to its
# findings/<target>/. Exits with status 1 when any target found something.
#
# While fuzzing, the library refuses pictures above KELVANE_FUZZ_PIXEL_CAP pixels (default 2^22)
# instead of 2^28, so that no input costs hundreds of megabytes and throughput stays up; the replay
# of past findings runs with the real cap, where the memory bombs among them matter.
set -euo pipefail
seconds=${1:-30}
pattern=${2:-fuzz_}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET_PATTERN]" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
root=$PWD
corpus=${KELVANE_CORPUS_DIR:-$root/../shared/corpus}
build=$root/build-fuzz
work=${KELVANE_FUZZ_WORK:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvane-fuzz}

# Runs started side by side (one per target pattern) build one after the other.
mkdir -p "$build"
exec 9> "$build/.fuzz-build.lock"
flock 9
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target fuzz_all
flock -u 9

# The corpus folder of a target's format: fuzz_read_jpeg -> jpeg, fuzz_read_tif -> tiff.
corpus_format() {
  local format=${1#fuzz_read_}
  case $format in
    jpg) format=jpeg ;;
    tif) format=tiff ;;
  esac
  echo "$format"
}

# Copies the corpus files of one format flat into a target's folder, named after their path,
# without replacing earlier copies; `prefix` (a byte in printf notation) goes before each, and
# files of `max_size` (find -size notation) or more are left out.
copy_seeds() {
  local format=$1 dir=$2 prefix=${3:-} max_size=${4:-256k}
  [ -d "$corpus/$format" ] || { echo "note: no corpus folder $corpus/$format" >&2; return; }
  while IFS= read -r -d '' file; do
    relative=${file#"$corpus/$format/"}
    target_file=$dir/seed_${relative//\//_}
    [ -e "$target_file" ] && continue
    { printf "$prefix"; cat "$file"; } > "$target_file"
  done < <(find "$corpus/$format" -type f -size -"$max_size" ! -name '*.md' ! -name '*.txt' -print0)
}

# Seeds for the formats the corpus has no folder for, made with the field's encoders (packages
# webp and libjxl-tools) from small pictures of each kind: lossy, lossless, alpha, animation,
# container, 16-bit samples. Made once per target folder.
ramp_bytes() { perl -e 'print map { chr(($_ * 37 + ($_ >> 5) * 11) % 256) } 0 .. $ARGV[0] - 1' "$1"; }
make_encoder_seeds() {
  local format=$1 dir=$2
  [ -e "$dir/seed_made" ] && return
  local tmp
  tmp=$(mktemp -d)
  printf 'P6\n24 16\n255\n' > "$tmp/rgb.ppm"
  ramp_bytes $((24 * 16 * 3)) >> "$tmp/rgb.ppm"
  printf 'P7\nWIDTH 24\nHEIGHT 16\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' > "$tmp/rgba.pam"
  ramp_bytes $((24 * 16 * 4)) >> "$tmp/rgba.pam"
  printf 'P6\n24 16\n65535\n' > "$tmp/deep.ppm"
  ramp_bytes $((24 * 16 * 6)) >> "$tmp/deep.ppm"
  case $format in
    webp)
      /usr/bin/cwebp -quiet -q 50 "$tmp/rgb.ppm" -o "$dir/seed_lossy.webp" || true
      /usr/bin/cwebp -quiet -lossless "$tmp/rgb.ppm" -o "$dir/seed_lossless.webp" || true
      /usr/bin/cwebp -quiet -q 50 "$tmp/rgba.pam" -o "$dir/seed_lossy_alpha.webp" || true
      /usr/bin/cwebp -quiet -lossless "$tmp/rgba.pam" -o "$dir/seed_lossless_alpha.webp" || true
      /usr/bin/img2webp -q 50 "$tmp/rgb.ppm" -lossless "$tmp/rgba.pam" \
        -o "$dir/seed_animation.webp" > /dev/null 2>&1 || true ;;
    jxl)
      /usr/bin/cjxl "$tmp/rgb.ppm" "$dir/seed_lossy.jxl" -d 1 > /dev/null 2>&1 || true
      /usr/bin/cjxl "$tmp/rgb.ppm" "$dir/seed_lossless.jxl" -d 0 > /dev/null 2>&1 || true
      /usr/bin/cjxl "$tmp/rgba.pam" "$dir/seed_alpha.jxl" -d 0 > /dev/null 2>&1 || true
      /usr/bin/cjxl "$tmp/rgb.ppm" "$dir/seed_container.jxl" -d 2 --container=1 \
        > /dev/null 2>&1 || true
      /usr/bin/cjxl "$tmp/deep.ppm" "$dir/seed_deep.jxl" -d 0 > /dev/null 2>&1 || true ;;
  esac
  rm -rf "$tmp"
  touch "$dir/seed_made"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

findings_total=0
summary=()
shopt -s nullglob
targets=("$build"/fuzz/${pattern}*)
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
  dict=
  case $name in
    fuzz_read_*)
      format=$(corpus_format "$name")
      copy_seeds "$format" "$dir"
      case $format in webp | jxl) make_encoder_seeds "$format" "$dir" ;; esac
      dict=$root/fuzz/dict/$format.dict ;;
    fuzz_write_round_trip)
      # The first byte picks the reader: 0 JPEG, 1 PNG, 2 GIF. Small seeds only: each one is
      # written seven times over, and the first pass over the seeds is not cut short.
      copy_seeds jpeg "$dir" '\000' 4k
      copy_seeds png "$dir" '\001' 4k
      copy_seeds gif "$dir" '\002' 4k ;;
    fuzz_tips_file)
      # The first two bytes are the position to start reading at.
      if [ ! -e "$dir/seed_tips" ]; then
        { printf '\000\000'; cat "$root/resources/trimora/tips_VEXALD.txt"; } > "$dir/seed_tips"
      fi
      dict=$root/fuzz/dict/tips_file.dict ;;
    *) dict=$root/fuzz/dict/${name#fuzz_}.dict ;;
  esac
  dict_option=()
  [ -n "$dict" ] && [ -f "$dict" ] && dict_option=(-dict="$dict")
  echo "== $name: ${seconds}s, $(find "$dir" -type f | wc -l) inputs"
  log=$work/$name.log
  status=0
  KELVANE_FUZZ_PIXEL_CAP=${KELVANE_FUZZ_PIXEL_CAP:-4194304} \
    "$target" "$dir" "${dict_option[@]}" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=2560 -artifact_prefix="$findings/" -print_final_stats=1 > "$log" 2>&1 \
    || status=$?
  # The past findings of this target, each run once; a single allocation above 256 MB counts.
  replayed=0
  if [ -d "$root/tests/fuzz-findings/$name" ]; then
    past=("$root/tests/fuzz-findings/$name"/*)
    replayed=${#past[@]}
    if ! "$target" -malloc_limit_mb=256 -rss_limit_mb=2560 -timeout=20 "${past[@]}" \
        >> "$log" 2>&1; then
      echo "   a past finding of $name came back; log: $log"
      status=1
    fi
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  found=$(find "$findings" -type f | wc -l)
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  if [ "$found" -gt 0 ]; then
    findings_total=$((findings_total + found))
    echo "   FOUND $found problem(s), exit status $status; log: $log"
    grep -m1 -E 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer|LeakSanitizer)|runtime error' "$log" || true
  fi
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  summary+=("$(printf '%-24s %12s executions  cov %6s  %3d findings  %2d past replayed' \
    "$name" "${runs:-?}" "${cov:-?}" "$found" "$replayed")")
done

echo
echo "Fuzzing summary (${seconds}s per target):"
printf '  %s\n' "${summary[@]}"
if [ "$findings_total" -gt 0 ]; then
  echo "Reproducers are in $work/findings/" >&2
  exit 1
fi
