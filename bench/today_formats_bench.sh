#!/usr/bin/env bash
# Trimora's batch run (trimora /B 100 /S N in /O out.jpg) on one 6000 x 4000 picture stored as
# HEIC, AVIF, WebP and JPEG XL, to N = 256 and N = 1024, beside vipsthumbnail on the same files
# (the same reduction and a JPEG of the same quality): median time (hyperfine) and peak memory
# (maximum resident set size, /usr/bin/time -v). Aims: at most 0.8 x vipsthumbnail's time on
# each, and under 64 MiB peak for N = 256.
#
#   bench/today_formats_bench.sh [build folder, default build] [runs, default 5]
#
# Pictures are generated once into bench/out/ (not in the repository); every run writes only
# there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
out=$(pwd)/bench/out
mkdir -p "$out"
source bench/tools.sh
require_tools "$HYPERFINE" "$CONVERT" "$VIPSTHUMBNAIL" "$GNU_TIME" "$PYTHON3" "$HEIF_ENC" \
  "$CWEBP" "$CJXL"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target trimora
trimora=$(realpath "$build/bin/trimora")

# A photo-like picture (a plasma fractal with some noise) as an 8-bit PNG, then the same pixels
# in each format at the quality a phone or a web page would use. The encoders' speed settings
# only shorten the one-time generation.
source_png="$out/today-6000x4000.png"
if [ ! -f "$source_png" ]; then
  echo "generating $source_png"
  "$CONVERT" -size 1500x1000 -seed 7 plasma:fractal -resize '6000x4000!' \
    -attenuate 0.15 +noise Gaussian -depth 8 "PNG24:$source_png"
fi
formats=(heic avif webp jxl)
for format in "${formats[@]}"; do
  file="$out/today-6000x4000.$format"
  if [ ! -f "$file" ]; then
    echo "generating $file"
    case $format in
      heic) "$HEIF_ENC" -q 85 -p preset=ultrafast -o "$file" "$source_png" >/dev/null ;;
      avif) "$HEIF_ENC" -A -q 85 -p speed=8 -o "$file" "$source_png" >/dev/null ;;
      webp) "$CWEBP" -quiet -q 85 "$source_png" -o "$file" ;;
      jxl) "$CJXL" --quiet -d 1 -e 3 "$source_png" "$file" ;;
    esac
  fi
done

export KELVANE_NONINTERACTIVE=1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

peak_rss_kb() {  # command...
  { "$GNU_TIME" -v "$@" >/dev/null; } 2>&1 \
    | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}

summary="$out/today_formats_summary.txt"
: > "$summary"
for format in "${formats[@]}"; do
  in="$out/today-6000x4000.$format"
  for n in 256 1024; do
    echo
    echo "== $format (6000 x 4000) to N = $n"
    # A failed run is a result too: it shows in the summary rather than ending the benchmark.
    if ! "$trimora" /B 100 /S "$n" "$in" /O "$out/today-t.jpg"; then
      echo "$format N=$n: trimora cannot read it" | tee -a "$summary"
      continue
    fi
    json="$out/today-$format-$n.json"
    "$HYPERFINE" --warmup 1 --runs "$runs" --export-json "$json" \
      -n trimora "$trimora /B 100 /S $n $in /O $out/today-t.jpg" \
      -n vipsthumbnail "$VIPSTHUMBNAIL $in --size $n -o $out/today-v.jpg[Q=85]"
    trimora_kb=$(peak_rss_kb "$trimora" /B 100 /S "$n" "$in" /O "$out/today-t.jpg")
    vips_kb=$(peak_rss_kb "$VIPSTHUMBNAIL" "$in" --size "$n" -o "$out/today-v.jpg[Q=85]")
    "$PYTHON3" - "$json" "$format" "$n" "$trimora_kb" "$vips_kb" >> "$summary" <<'PY'
import json, sys
path, fmt, n, trimora_kb, vips_kb = sys.argv[1:]
runs = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
t, v = runs["trimora"], runs["vipsthumbnail"]
t_mib, v_mib = int(trimora_kb) / 1024, int(vips_kb) / 1024
memory_aim = " (aim < 64)" if n == "256" else ""
print(f"{fmt:4} N={n:>4}: trimora {t*1000:6.0f} ms | vipsthumbnail {v*1000:6.0f} ms | "
      f"ratio {t/v:.2f} (aim <= 0.8) | peak trimora {t_mib:5.0f} MiB{memory_aim}, "
      f"vipsthumbnail {v_mib:5.0f} MiB")
PY
    tail -n 1 "$summary"
  done
done
echo
echo "Summary ($summary):"
cat "$summary"
