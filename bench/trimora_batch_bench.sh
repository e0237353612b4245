#!/usr/bin/env bash
# Trimora's batch run (trimora /B 100 /S N in.jpg /O out.jpg) on 12 MP and 24 MP JPEGs to
# N = 256 and N = 1024, beside vipsthumbnail and ImageMagick's convert -resize on the same files,
# and against libjpeg-turbo's djpeg (full decode of the input) plus cjpeg (encoding the output):
# the target is at most 1.3 times that. Also the peak memory of the batch run (maximum resident
# set size) against 3 times the decoded picture.
#
#   bench/trimora_batch_bench.sh [build folder, default build]
#
# Pictures are generated once into bench/out/ (not in the repository).
set -euo pipefail
source "$(dirname "$0")/tools.sh"
enter_bench_folders "${1:-build}"
scripts/install-deps.sh
require_tools "$HYPERFINE" "$DJPEG" "$CJPEG" "$CONVERT" "$IDENTIFY" "$VIPSTHUMBNAIL" "$GNU_TIME" \
  "$PYTHON3"
build_targets_in "$build" trimora
trimora=$(realpath "$build/bin/trimora")

make_photo_picture "$out/trimora-12mp.jpg" 4000 3000
make_photo_picture "$out/trimora-24mp.jpg" 6000 4000

export KELVANE_NONINTERACTIVE=1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
summary="$out/trimora_batch_summary.txt"
: > "$summary"

for picture in trimora-12mp trimora-24mp; do
  in="$out/$picture.jpg"
  read -r width height < <("$IDENTIFY" -format '%w %h\n' "$in")
  for n in 256 1024; do
    echo
    echo "== $picture ($width x $height) to N = $n"
    result="$out/$picture-$n.jpg"
    "$trimora" /B 100 /S "$n" "$in" /O "$result"
    # The reference encodes the output picture: decode it once to PPM for cjpeg.
    "$DJPEG" -outfile "$out/$picture-$n.ppm" "$result"
    json="$out/$picture-$n.json"
    "$HYPERFINE" --warmup 1 --runs 7 --export-json "$json" \
      -n trimora "$trimora /B 100 /S $n $in /O $out/t.jpg" \
      -n djpeg+cjpeg "$DJPEG -outfile /dev/null $in && $CJPEG -quality 85 -outfile /dev/null $out/$picture-$n.ppm" \
      -n vipsthumbnail "$VIPSTHUMBNAIL $in --size $n -o $out/v.jpg[Q=85]" \
      -n convert "$CONVERT $in -resize ${n}x${n} -quality 85 $out/c.jpg"
    rss_kb=$( { "$GNU_TIME" -v "$trimora" /B 100 /S "$n" "$in" /O "$out/t.jpg" ; } 2>&1 \
              | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
    "$PYTHON3" - "$json" "$picture" "$n" "$width" "$height" "$rss_kb" >> "$summary" <<'PY'
import json, sys
path, picture, n, w, h, rss_kb = sys.argv[1:]
results = json.load(open(path))["results"]
runs = {r["command"]: r["median"] for r in results}
cpu = {r["command"]: r["user"] + r["system"] for r in results}
t = runs["trimora"]
decoded = int(w) * int(h) * 3
rss = int(rss_kb) * 1024
print(f"{picture} N={n}: trimora {t*1000:.0f} ms | djpeg+cjpeg {runs['djpeg+cjpeg']*1000:.0f} ms "
      f"(ratio {t/runs['djpeg+cjpeg']:.2f}, target <= 1.3; CPU time ratio "
      f"{cpu['trimora']/cpu['djpeg+cjpeg']:.2f}) | vipsthumbnail {runs['vipsthumbnail']*1000:.0f} ms "
      f"(trimora/vips {t/runs['vipsthumbnail']:.2f}) | convert {runs['convert']*1000:.0f} ms "
      f"(trimora/convert {t/runs['convert']:.2f}) | peak RSS {rss/2**20:.0f} MiB = "
      f"{rss/decoded:.2f} x decoded picture (target <= 3)")
PY
    tail -n 1 "$summary"
  done
done
echo
echo "Summary ($summary):"
cat "$summary"
