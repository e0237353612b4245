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
#
# The readers of TIFF, WMF, GIF and JPEG run with the fuzzer's peak memory and single
# allocations limited to 256 MiB: an input that makes one of them take more than its data
# justifies is a finding. With KELVANE_FUZZ_RUNS set, each target also stops after that many
# executions (whichever comes first).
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

# Small HEIC and AVIF files (8 and 10 bits, with and without alpha, rotated) as seeds,
# made once in a target's folder from a picture drawn by ImageMagick.
make_heif_seeds() {
  local dir=$1 scratch
  [ -e "$dir/seed_heic.heic" ] && return
  command -v heif-enc > /dev/null && command -v avifenc > /dev/null \
    || { echo "note: no heif-enc or avifenc, no HEIF seeds" >&2; return; }
  scratch=$(mktemp -d)
  /usr/bin/convert-im6.q16 -size 48x32 gradient:red-blue -depth 8 "$scratch/rgb.png"
  /usr/bin/convert-im6.q16 -size 48x32 gradient:red-blue -depth 16 "$scratch/rgb16.png"
  /usr/bin/convert-im6.q16 -size 48x32 gradient:'#ff000080-#0000ff00' -depth 8 "$scratch/rgba.png"
  heif-enc -q 30 "$scratch/rgb.png" -o "$dir/seed_heic.heic" > /dev/null 2>&1 || true
  heif-enc -q 30 "$scratch/rgba.png" -o "$dir/seed_heic_alpha.heic" > /dev/null 2>&1 || true
  heif-enc -q 30 -b 10 "$scratch/rgb16.png" -o "$dir/seed_heic_10bit.heic" > /dev/null 2>&1 || true
  heif-enc -A -q 30 "$scratch/rgb.png" -o "$dir/seed_avif.avif" > /dev/null 2>&1 || true
  heif-enc -A -q 30 "$scratch/rgba.png" -o "$dir/seed_avif_alpha.avif" > /dev/null 2>&1 || true
  avifenc -d 10 "$scratch/rgb16.png" "$dir/seed_avif_10bit.avif" > /dev/null 2>&1 || true
  avifenc --irot 1 --imir 0 "$scratch/rgb.png" "$dir/seed_avif_rotated.avif" > /dev/null 2>&1 || true
  rm -rf "$scratch"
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
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp:print_suppressions=0}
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
    fuzz_read_heif)
      # No HEIF or AVIF files in the corpus: small ones are made with heif-enc and avifenc.
      copy_seeds heif "$dir"
      make_heif_seeds "$dir"
      dict=$root/fuzz/dict/heif.dict ;;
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
    fuzz_picture_info)
      # Pictures of the formats with a corpus; the dictionary brings the other containers.
      copy_seeds jpeg "$dir" '' 64k
      copy_seeds png "$dir" '' 64k
      copy_seeds tiff "$dir" '' 64k
      dict=$root/fuzz/dict/picture_info.dict ;;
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
  # Peak memory each target may reach; the readers that keep to a budget get 256 MiB.
  # ASan's quarantine of freed blocks (256 MB by default) would count against that limit by
  # itself, so those targets keep a small one.
  limits=(-rss_limit_mb=2560)
  asan_options=$ASAN_OPTIONS
  case $name in
    fuzz_read_tiff | fuzz_read_wmf | fuzz_read_gif | fuzz_read_jpeg)
      limits=(-rss_limit_mb=256 -malloc_limit_mb=256)
      asan_options=$ASAN_OPTIONS:quarantine_size_mb=16 ;;
  esac
  runs_option=()
  [ -n "${KELVANE_FUZZ_RUNS:-}" ] && runs_option=(-runs="$KELVANE_FUZZ_RUNS")
  echo "== $name: ${seconds}s, $(find "$dir" -type f | wc -l) inputs, ${limits[*]}"
  log=$work/$name.log
  status=0
  ASAN_OPTIONS=$asan_options KELVANE_FUZZ_PIXEL_CAP=${KELVANE_FUZZ_PIXEL_CAP:-4194304} \
    "$target" "$dir" "${dict_option[@]}" "${runs_option[@]}" -max_total_time="$seconds" \
    -timeout=20 "${limits[@]}" -artifact_prefix="$findings/" -print_final_stats=1 > "$log" 2>&1 \
    || status=$?
  # The past findings of this target, each run once; a single allocation above 256 MB counts.
  replayed=0
  if [ -d "$root/tests/fuzz-findings/$name" ]; then
    past=("$root/tests/fuzz-findings/$name"/*)
    replayed=${#past[@]}
    if ! ASAN_OPTIONS=$asan_options "$target" -malloc_limit_mb=256 "${limits[0]}" -timeout=20 \
        "${past[@]}" \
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
