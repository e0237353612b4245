#!/usr/bin/env bash
# The batch run held against the decoders' own floors, on a 24 MP photo-like picture:
#   - JPEG to N = 256 and 1024: trimora beside vipsthumbnail and convert -define jpeg:size, and
#     the floors djpeg -scale 1/8 and jpeg_entropy_floor (Huffman decoding of the whole file and
#     nothing else). Goal: trimora to 256, process start included, within 1.25 x the entropy floor.
#   - PNG to N = 256: trimora beside vipsthumbnail and png_row_floor (libpng alone inflating and
#     unfiltering every row). Goal: at most 0.85 x that floor. trimora inflates on a second
#     thread while the first unfilters and reduces, so the ratio needs both cores idle: other
#     load on the machine counts against trimora twice.
# Medians and ratios from hyperfine; peak memory (maximum resident set size) of each trimora run.
#
#   bench/decode_floor_bench.sh
#
# Pictures and results go to bench/out/ (not in the repository).
set -euo pipefail
source "$(dirname "$0")/tools.sh"
enter_bench_folders
scripts/install-deps.sh
require_tools "$HYPERFINE" "$DJPEG" "$CONVERT" "$VIPSTHUMBNAIL" "$GNU_TIME" "$PYTHON3"
build_release_targets "$build" "$out" trimora jpeg_entropy_floor png_row_floor
trimora=$build/bin/trimora
jpeg_floor=$build/bin/jpeg_entropy_floor
png_floor=$build/bin/png_row_floor

make_photo_picture "$out/trimora-24mp.jpg" 6000 4000
make_photo_picture "$out/trimora-24mp.png" 6000 4000

export KELVANE_NONINTERACTIVE=1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
summary=$out/decode_floor_summary.txt
: > "$summary"

# summarise JSON LABEL FLOOR_NAME GOAL PEAK_MIB: medians, trimora's ratio to each other command.
summarise() {
  "$PYTHON3" - "$@" >> "$summary" <<'PY'
import json, sys
path, label, floor, goal, peak = sys.argv[1:]
runs = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
t = runs["trimora"]
parts = [f"trimora {t * 1000:.0f} ms (peak {peak} MiB)"]
parts += [f"{name} {m * 1000:.0f} ms (x{t / m:.2f})" for name, m in runs.items() if name != "trimora"]
met = "met" if t / runs[floor] <= float(goal) else "not met"
print(f"{label}: " + " | ".join(parts) + f" -- goal trimora <= {goal} x {floor}: {met}")
PY
  tail -n 1 "$summary"
}

jpeg=$out/trimora-24mp.jpg
for n in 256 1024; do
  json=$out/decode_floor_jpeg_$n.json
  "$HYPERFINE" --warmup 1 --runs 9 --export-json "$json" \
    -n trimora "$trimora /B 100 /S $n $jpeg /O $out/floor-t.jpg" \
    -n jpeg_entropy_floor "$jpeg_floor $jpeg" \
    -n "djpeg -scale 1/8" "$DJPEG -scale 1/8 -outfile /dev/null $jpeg" \
    -n vipsthumbnail "$VIPSTHUMBNAIL $jpeg --size $n -o $out/floor-v.jpg[Q=85]" \
    -n convert "$CONVERT -define jpeg:size=$((2 * n))x$((2 * n)) $jpeg -resize ${n}x${n} -quality 85 $out/floor-c.jpg"
  summarise "$json" "24 MP JPEG to $n" jpeg_entropy_floor 1.25 \
    "$(peak_mib "$trimora" /B 100 /S "$n" "$jpeg" /O "$out/floor-t.jpg")"
done

png=$out/trimora-24mp.png
json=$out/decode_floor_png_256.json
"$HYPERFINE" --warmup 1 --runs 7 --export-json "$json" \
  -n trimora "$trimora /B 100 /S 256 $png /O $out/floor-t.jpg" \
  -n png_row_floor "$png_floor $png" \
  -n vipsthumbnail "$VIPSTHUMBNAIL $png --size 256 -o $out/floor-v.jpg[Q=85]"
summarise "$json" "24 MP PNG to 256" png_row_floor 0.85 \
  "$(peak_mib "$trimora" /B 100 /S 256 "$png" /O "$out/floor-t.jpg")"

echo
cat "$summary"
