#!/usr/bin/env bash
# A full-size restore run (/R, the whole 24 MP photo at its own size) with sharpening and a
# quarter turn, beside the same restore plain and beside convert doing the same steps:
#   plain:            trimora /R 0 W 0 H /S W in.jpg /O out.jpg
#   sharpen + turn:   the same with /U 13 (sharpen, amount 30) and /F 0 (a quarter turn)
#   convert:          convert in.jpg -sharpen 0x1 -rotate 90 -quality 85 out.jpg
# Goal: sharpen + turn at most 1.15 x the plain restore. Medians from hyperfine, peak memory of
# each trimora run.
#
#   bench/restore_filters_bench.sh
#
# Pictures and results go to bench/out/ (not in the repository).
set -euo pipefail
source "$(dirname "$0")/tools.sh"
enter_bench_folders
scripts/install-deps.sh
require_tools "$HYPERFINE" "$CONVERT" "$GNU_TIME" "$PYTHON3"
build_release_targets "$build" "$out" trimora
trimora=$build/bin/trimora

width=6000 height=4000
jpeg=$out/trimora-24mp.jpg
make_photo_picture "$jpeg" "$width" "$height"

export KELVANE_NONINTERACTIVE=1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
restore=(/R 0 "$width" 0 "$height" /S "$width")
filters=(/U 13 /F 0)
json=$out/restore_filters.json
"$HYPERFINE" --warmup 1 --runs 5 --export-json "$json" \
  -n plain "$trimora ${restore[*]} $jpeg /O $out/restore-plain.jpg" \
  -n "sharpen + turn" "$trimora ${restore[*]} ${filters[*]} $jpeg /O $out/restore-filters.jpg" \
  -n convert "$CONVERT $jpeg -sharpen 0x1 -rotate 90 -quality 85 $out/restore-convert.jpg"

plain_peak=$(peak_mib "$trimora" "${restore[@]}" "$jpeg" /O "$out/restore-plain.jpg")
filters_peak=$(peak_mib "$trimora" "${restore[@]}" "${filters[@]}" "$jpeg" /O "$out/restore-filters.jpg")
"$PYTHON3" - "$json" "$plain_peak" "$filters_peak" <<'PY' | tee "$out/restore_filters_summary.txt"
import json, sys
path, plain_peak, filters_peak = sys.argv[1:]
runs = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
plain, filters, convert = runs["plain"], runs["sharpen + turn"], runs["convert"]
met = "met" if filters / plain <= 1.15 else "not met"
print(f"24 MP restore: plain {plain * 1000:.0f} ms (peak {plain_peak} MiB) | sharpen + turn "
      f"{filters * 1000:.0f} ms (x{filters / plain:.2f}, peak {filters_peak} MiB) | convert "
      f"{convert * 1000:.0f} ms (x{filters / convert:.2f}) -- goal sharpen + turn <= 1.15 x plain: {met}")
PY
