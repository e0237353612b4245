#!/usr/bin/env bash
# HEIC and AVIF side by side with vipsthumbnail: a 24 MP photo-like picture to 256 and 1024 px
# (time by hyperfine, peak memory by GNU time), and the time ImgWriteAvif takes for a 1024 x 683
# save at the session's qualities.
#
#   bench/heif_bench.sh [RUNS]      hyperfine runs per command, default 5
#
# Pictures and results go to bench/out/ (ignored by git); the pictures are made once and reused
# (x265 and aom take minutes for 24 MP). Goals: at most 0.8 x vipsthumbnail's time, under 64 MiB
# peak for -> 256, and a 1024 px AVIF save under a second.
set -euo pipefail
runs=${1:-5}
source "$(dirname "$0")/tools.sh"
enter_bench_folders
HEIF_ENC=/usr/bin/heif-enc                 # libheif-examples
require_tools "$HYPERFINE" "$VIPSTHUMBNAIL" "$CONVERT" "$GNU_TIME" "$HEIF_ENC"

build_release_targets "$build" "$out" heif_bench_op
driver=$build/bin/heif_bench_op

# A photo-like picture (a fractal plasma with sensor-like noise), as HEIC at quality 75 (x265,
# about the size of a phone's photo) and AVIF at quality 60 (aom).
picture=$out/heif-6000x4000
if [ ! -s "$picture.png" ]; then
  "$CONVERT" -size 6000x4000 -seed 7 plasma:fractal -attenuate 0.3 +noise Gaussian -depth 8 "$picture.png"
fi
[ -s "$picture.heic" ] || "$HEIF_ENC" -q 75 -p preset=ultrafast "$picture.png" -o "$picture.heic"
[ -s "$picture.avif" ] || "$HEIF_ENC" -A -q 60 -p speed=9 "$picture.png" -o "$picture.avif"
if [ ! -s "$out/heif-1024x683.png" ]; then
  "$CONVERT" -size 1024x683 -seed 3 plasma:fractal -blur 0x1 -depth 8 "$out/heif-1024x683.png"
fi

for format in heic avif; do
  for size in 256 1024; do
    echo "== $format -> $size"
    "$HYPERFINE" --runs "$runs" --warmup 1 --export-markdown "$out/heif-$format-$size.md" \
      -n "imgdll $format -> $size" "$driver thumb $picture.$format $size $out/thumb-imgdll.jpg" \
      -n "vipsthumbnail $format -> $size" \
      "$VIPSTHUMBNAIL $picture.$format -s $size -o $out/thumb-vips.jpg[Q=85]"
    for tool in imgdll vips; do
      if [ $tool = imgdll ]; then
        command=("$driver" thumb "$picture.$format" "$size" "$out/thumb-imgdll.jpg")
      else
        command=("$VIPSTHUMBNAIL" "$picture.$format" -s "$size" -o "$out/thumb-vips.jpg[Q=85]")
      fi
      peak=$("$GNU_TIME" -v "${command[@]}" 2>&1 >/dev/null \
        | sed -n 's/.*Maximum resident set size (kbytes): //p')
      echo "   peak memory $tool: $((peak / 1024)) MiB"
    done
  done
done

echo "== AVIF save, 1024 x 683"
for quality in 20 75 95; do
  "$driver" avif "$out/heif-1024x683.png" "$out/save.avif" "$quality" "$runs"
done
