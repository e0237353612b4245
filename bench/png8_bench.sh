#!/usr/bin/env bash
# Times the 8-bit save of a 20 MP photo (decode, 256-colour palette with dithering, 8-bit PNG)
# beside pngquant doing the same from a 24-bit PNG of the same picture.
#
#   bench/png8_bench.sh [RUNS]      hyperfine runs per command, default 3
#
# Pictures and results go to bench/out/ (ignored by git). Target: the quantising itself (the
# driver's "quantize" phase, palette and dithering) at most 2 s.
set -euo pipefail
runs=${1:-3}
source "$(dirname "$0")/tools.sh"
enter_bench_folders
require_tools "$HYPERFINE" "$CJPEG" "$DJPEG" "$CONVERT" "$PNGQUANT" "$GNU_TIME" "$PYTHON3"

build_release_targets "$build" "$out" imgdll_bench_op
driver=$build/bin/imgdll_bench_op

# A photo-like 5472 x 3648 picture (as imgdll_bench.sh makes its own): JPEG for our driver, and
# the same pixels as a 24-bit PNG for pngquant.
jpg=$out/photo20.jpg
png=$out/photo20.png
if [ ! -s "$jpg" ] || [ ! -s "$png" ]; then
  echo "making photo20.jpg and photo20.png"
  "$CONVERT" -seed 11 -size 1368x912 plasma:fractal -blur 0x1 -resize '5472x3648!' \
    -attenuate 0.6 +noise Gaussian -depth 8 "ppm:$out/photo20.ppm"
  "$CJPEG" -quality 90 -outfile "$jpg" "$out/photo20.ppm"
  "$DJPEG" -outfile "$out/photo20.ppm" "$jpg"
  "$CONVERT" "$out/photo20.ppm" -define png:compression-level=1 "$png"
  rm -f "$out/photo20.ppm"
fi

"$HYPERFINE" --warmup 1 --runs "$runs" --style basic --export-json "$out/png8.json" \
  -n "ours: JPEG in, 8-bit PNG out" "$driver png8 $jpg $out/photo20-ours8.png" \
  -n "pngquant 256: PNG in, 8-bit PNG out" \
  "$PNGQUANT --force --output $out/photo20-pngquant8.png 256 $png"

mean_ms() {
  "$PYTHON3" -c 'import json,sys; print("%.0f" % (1000 * json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["mean"]))' "$1" "$2"
}
peak_kb() { "$GNU_TIME" -f %M "$@" 2>&1 >/dev/null | tail -1; }
phases=$("$driver" png8 "$jpg" "$out/photo20-ours8.png" 2>&1 | tr '\n' ' ')
quantize_ms=$(sed -n 's/.*quantize \([0-9]*\) ms.*/\1/p' <<<"$phases")
ours_peak=$(peak_kb "$driver" png8 "$jpg" "$out/photo20-ours8.png")
pngquant_peak=$(peak_kb "$PNGQUANT" --force --output "$out/photo20-pngquant8.png" 256 "$png")
{
  echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  printf 'ours     %6s ms  peak %7s KB  %9s bytes  (%s)\n' "$(mean_ms "$out/png8.json" 0)" \
    "$ours_peak" "$(stat -c %s "$out/photo20-ours8.png")" "$phases"
  printf 'pngquant %6s ms  peak %7s KB  %9s bytes\n' "$(mean_ms "$out/png8.json" 1)" \
    "$pngquant_peak" "$(stat -c %s "$out/photo20-pngquant8.png")"
  printf 'quantising %s ms (target <= 2000: %s)\n' "$quantize_ms" \
    "$([ "$quantize_ms" -le 2000 ] && echo ok || echo MISSED)"
} | tee "$out/png8_summary.txt"
