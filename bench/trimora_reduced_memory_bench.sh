#!/usr/bin/env bash
# Peak memory of Trimora's batch run (trimora /B 100 /S 256 in /O out.jpg) on a 6000 x 4000
# picture stored as PNG, TIFF, BMP (24-bit and RLE8), GIF and PCX: the batch run reads each of
# them reduced, so its maximum resident set size should stay far below the 72 MB of the decoded
# picture. With a second trimora program (for example a build of an earlier commit), both are
# measured side by side.
#
#   bench/trimora_reduced_memory_bench.sh [build folder, default build] [other trimora program]
#
# Then the small hostile and borderline files of tests/imgdll/reader_budget_inputs.h (written by
# the reader_budget_inputs program): each through the batch run and the restore run
# (trimora /R 0 99 0 99 /S 256 in /O out.jpg), with peak memory, CPU time and exit status. The
# goal: under 256 MiB in batch for every file under 1 MB, under 5 s of CPU.
#
# Pictures are generated once into bench/out/ (not in the repository); every run writes only
# there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
other=${2:-}
out=$(pwd)/bench/out
mkdir -p "$out"
source bench/tools.sh
require_tools "$CONVERT" "$GNU_TIME"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target trimora reader_budget_inputs
trimora=$(realpath "$build/bin/trimora")

# A photo-like picture (a plasma fractal with some noise), then the same pixels in each format.
# The TIFF is stored in strips of 16 rows; the GIF and the RLE8 BMP are quantised to 256 colours,
# the GIF not interlaced.
source_ppm="$out/reduced-6000x4000.ppm"
if [ ! -f "$source_ppm" ]; then
  echo "generating $source_ppm"
  "$CONVERT" -size 1500x1000 -seed 7 plasma:fractal -resize '6000x4000!' \
    -attenuate 0.15 +noise Gaussian -depth 8 "$source_ppm"
fi
formats=(png tif bmp rle8.bmp gif pcx)
for format in "${formats[@]}"; do
  file="$out/reduced-6000x4000.$format"
  if [ ! -f "$file" ]; then
    echo "generating $file"
    case $format in
      tif) "$CONVERT" "$source_ppm" -depth 8 -define tiff:rows-per-strip=16 -compress none "$file" ;;
      bmp) "$CONVERT" "$source_ppm" -type TrueColor "BMP3:$file" ;;
      rle8.bmp) "$CONVERT" "$source_ppm" -colors 256 -compress RLE "BMP3:$file" ;;
      gif) "$CONVERT" "$source_ppm" -colors 256 -interlace none "$file" ;;
      *) "$CONVERT" "$source_ppm" "$file" ;;
    esac
  fi
done

export KELVANE_NONINTERACTIVE=1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

peak_rss_mib() {  # program picture
  local kb
  kb=$( { "$GNU_TIME" -v "$1" /B 100 /S 256 "$2" /O "$out/reduced-out.jpg" >/dev/null; } 2>&1 \
        | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
  echo $(( (kb + 512) / 1024 ))
}

summary="$out/trimora_reduced_memory_summary.txt"
{
  printf '%-8s %12s' format "this (MiB)"
  [ -n "$other" ] && printf ' %12s' "other (MiB)"
  printf '\n'
  for format in "${formats[@]}"; do
    in="$out/reduced-6000x4000.$format"
    printf '%-8s %12s' "$format" "$(peak_rss_mib "$trimora" "$in")"
    [ -n "$other" ] && printf ' %12s' "$(peak_rss_mib "$other" "$in")"
    printf '\n'
  done
  echo "decoded picture: $(( 6000 * 4000 * 3 / 1048576 )) MiB; program: $trimora"
  [ -n "$other" ] && echo "other: $other"
} | tee "$summary"

# ---- Small files that claim much more than they hold ------------------------------------------
budget_dir="$out/budget"
mkdir -p "$budget_dir"
"$build/bin/reader_budget_inputs" "$budget_dir" >/dev/null

# Peak MiB, CPU seconds and exit status of one run: program, then its arguments.
measure() {
  local kb user system status
  "$GNU_TIME" -o "$out/budget-time.txt" -f '%M %U %S %x' "$@" >/dev/null 2>&1 || true
  read -r kb user system status < <(tail -1 "$out/budget-time.txt")
  printf '%6d MiB %6.2f s exit %s' $(( (kb + 512) / 1024 )) "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$status"
}

budget_summary="$out/trimora_budget_summary.txt"
{
  programs=("$trimora")
  [ -n "$other" ] && programs+=("$other")
  for program in "${programs[@]}"; do
    echo "program: $program"
    printf '%-56s %7s  %-28s %-28s\n' input bytes "batch (/B 100 /S 256)" "restore (/R 0 99 0 99)"
    for file in "$budget_dir"/*; do
      printf '%-56s %7s  %-28s %-28s\n' "$(basename "$file")" "$(stat -c %s "$file")" \
        "$(measure "$program" /B 100 /S 256 "$file" /O "$out/budget-out.jpg")" \
        "$(measure "$program" /R 0 99 0 99 /S 256 "$file" /O "$out/budget-out.jpg")"
    done
  done
} | tee "$budget_summary"
