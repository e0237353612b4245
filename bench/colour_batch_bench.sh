#!/usr/bin/env bash
# What colour management costs the batch run: trimora /B 100 /S N on a 24 MP JPEG tagged with a
# wide-gamut profile (Adobe RGB 1998, from colord-data) beside the same JPEG untagged, which
# takes the path of before (no conversion), for N = 256 and N = 1024; the target is at most
# 1.10 times the untagged time. Beside them vipsthumbnail on the tagged file, converting to
# sRGB as well (--export-profile srgb).
#
#   bench/colour_batch_bench.sh [build folder, default build]
#
# Pictures are generated once into bench/out/ (not in the repository).
set -euo pipefail
source "$(dirname "$0")/tools.sh"
enter_bench_folders "${1:-build}"
scripts/install-deps.sh
EXIFTOOL=/usr/bin/exiftool  # libimage-exiftool-perl
PROFILE=/usr/share/color/icc/colord/AdobeRGB1998.icc  # colord-data
require_tools "$HYPERFINE" "$CONVERT" "$VIPSTHUMBNAIL" "$PYTHON3" "$EXIFTOOL"
[ -f "$PROFILE" ] || { echo "missing $PROFILE: run scripts/install-deps.sh" >&2; exit 1; }
build_targets_in "$build" trimora imgdll_shared imgdll_cmyk_profile
trimora=$(realpath "$build/bin/trimora")

untagged="$out/colour-24mp.jpg"
tagged="$out/colour-24mp-adobergb.jpg"
if [ ! -f "$untagged" ]; then
  echo "generating $untagged (6000 x 4000)"
  "$CONVERT" -size 1500x1000 -seed 7 plasma:fractal -resize '6000x4000!' \
    -attenuate 0.15 +noise Gaussian -quality 90 "$untagged"
fi
if [ ! -f "$tagged" ]; then
  "$EXIFTOOL" -q -o "$tagged" "-icc_profile<=$PROFILE" "$untagged"
fi

export KELVANE_NONINTERACTIVE=1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
summary="$out/colour_batch_summary.txt"
: > "$summary"
for n in 256 1024; do
  echo
  echo "== 24 MP to N = $n"
  json="$out/colour-$n.json"
  "$HYPERFINE" --warmup 1 --runs 9 --export-json "$json" \
    -n untagged "$trimora /B 100 /S $n $untagged /O $out/cu.jpg" \
    -n tagged "$trimora /B 100 /S $n $tagged /O $out/ct.jpg" \
    -n vipsthumbnail "$VIPSTHUMBNAIL $tagged --size $n --export-profile srgb -o $out/cv.jpg[Q=85]"
  "$PYTHON3" - "$json" "$n" >> "$summary" <<'PY'
import json, sys
path, n = sys.argv[1:]
runs = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
t, u, v = runs["tagged"], runs["untagged"], runs["vipsthumbnail"]
print(f"24 MP N={n}: untagged {u*1000:.0f} ms | tagged {t*1000:.0f} ms "
      f"(tagged/untagged {t/u:.3f}, target <= 1.10) | vipsthumbnail tagged to sRGB "
      f"{v*1000:.0f} ms (trimora tagged/vips {t/v:.2f})")
PY
  tail -n 1 "$summary"
done
