#!/usr/bin/env bash
# Times imgdll's JPEG decode and encode against libjpeg-turbo's own djpeg and cjpeg on the same
# generated photo-like pictures (12 MP and 24 MP), and the pixel operations against our decode.
#
#   bench/imgdll_bench.sh [RUNS]      hyperfine runs per command, default 5
#
# Pictures and results go to bench/out/ (ignored by git); the pictures are made once and reused.
# Targets: decode and encode at most 1.1 x djpeg/cjpeg; averaging reduction of 24 MP to 256 px
# under 15% of our decode; sharpen and smooth of 24 MP under 50% of our decode.
set -euo pipefail
runs=${1:-5}
source "$(dirname "$0")/tools.sh"
enter_bench_folders
require_tools "$HYPERFINE" "$DJPEG" "$CJPEG" "$CONVERT" "$IDENTIFY" "$PYTHON3"

build_release_targets "$build" "$out" imgdll_bench_op imgconvert
driver=$build/bin/imgdll_bench_op

# A photo-like picture: a fractal plasma drawn at a quarter of the size, softened and enlarged
# (smooth areas and soft edges), with fine sensor-like noise; then JPEG quality 90 by cjpeg.
make_photo() {
  local name=$1 size=$2 small=$3
  [ -s "$out/$name.jpg" ] && [ -s "$out/$name.bmp" ] && return
  echo "making $name.jpg ($size)"
  "$CONVERT" -seed 11 -size "$small" plasma:fractal -blur 0x1 -resize "$size!" \
    -attenuate 0.6 +noise Gaussian -depth 8 "ppm:$out/$name.ppm"
  "$CJPEG" -quality 90 -outfile "$out/$name.jpg" "$out/$name.ppm"
  "$DJPEG" -bmp -outfile "$out/$name.bmp" "$out/$name.jpg"
  rm -f "$out/$name.ppm"
}
make_photo photo12 4000x3000 1000x750
make_photo photo24 6000x4000 1500x1000

# Mean time in ms of the command at position $2 of a hyperfine JSON export.
mean_ms() {
  "$PYTHON3" -c 'import json,sys; print("%.1f" % (1000 * json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["mean"]))' "$1" "$2"
}
# Mean processor time (user + system) in ms, which other load on the machine disturbs less.
cpu_ms() {
  "$PYTHON3" -c 'import json,sys; r = json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]; print("%.1f" % (1000 * (r["user"] + r["system"])))' "$1" "$2"
}
ratio() { "$PYTHON3" -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "$1" "$2"; }
check() {  # value limit -> "ok" or "MISSED"
  "$PYTHON3" -c 'import sys; print("ok" if float(sys.argv[1]) <= float(sys.argv[2]) else "MISSED")' "$1" "$2"
}

report=$out/report.txt
: > "$report"
for name in photo12 photo24; do
  jpg=$out/$name.jpg
  bmp=$out/$name.bmp
  echo "== $name: $("$IDENTIFY" -format '%wx%h' "$jpg" 2>/dev/null || echo '?'), $(stat -c %s "$jpg") bytes"
  "$HYPERFINE" --warmup 1 --runs "$runs" --style basic --export-json "$out/$name-decode.json" \
    -n "imgdll decode" "$driver decode $jpg" \
    -n "djpeg" "$DJPEG -outfile /dev/null $jpg"
  "$HYPERFINE" --warmup 1 --runs "$runs" --style basic --export-json "$out/$name-encode.json" \
    -n "imgdll encode (BMP in, JPEG q90 out)" "$driver encode $bmp $out/$name-ours.jpg" \
    -n "cjpeg -optimize (BMP in, JPEG q90 out)" "$CJPEG -quality 90 -optimize -outfile $out/$name-cjpeg.jpg $bmp"
  # In-process medians: the pixel operations cannot run without a decoded picture, so they are
  # compared with the decode measured the same way in the same process.
  "$driver" ops "$jpg" "$runs" > "$out/$name-ops.txt" 2> "$out/$name-ops-cpu.txt"
  cat "$out/$name-ops.txt"

  ours_decode=$(mean_ms "$out/$name-decode.json" 0)
  djpeg_ms=$(mean_ms "$out/$name-decode.json" 1)
  ours_encode=$(mean_ms "$out/$name-encode.json" 0)
  cjpeg_ms=$(mean_ms "$out/$name-encode.json" 1)
  op() { awk -v k="$1" '$1 == k { print $2 }' "$out/$name-ops.txt"; }
  decode_in=$(op decode)
  {
    echo "$name ($(stat -c %s "$jpg") bytes JPEG)"
    printf '  decode   ours %8s ms   djpeg %8s ms   ratio %s (target <= 1.10: %s)\n' \
      "$ours_decode" "$djpeg_ms" "$(ratio "$ours_decode" "$djpeg_ms")" \
      "$(check "$(ratio "$ours_decode" "$djpeg_ms")" 1.10)"
    printf '  encode   ours %8s ms   cjpeg %8s ms   ratio %s (target <= 1.10: %s)\n' \
      "$ours_encode" "$cjpeg_ms" "$(ratio "$ours_encode" "$cjpeg_ms")" \
      "$(check "$(ratio "$ours_encode" "$cjpeg_ms")" 1.10)"
    printf '  processor time: decode ratio %s, encode ratio %s\n' \
      "$(ratio "$(cpu_ms "$out/$name-decode.json" 0)" "$(cpu_ms "$out/$name-decode.json" 1)")" \
      "$(ratio "$(cpu_ms "$out/$name-encode.json" 0)" "$(cpu_ms "$out/$name-encode.json" 1)")"
    printf '  in process: decode %s ms\n' "$decode_in"
    printf '  reduce to 256 px %8s ms = %s of decode (target < 0.15: %s)\n' "$(op reduce256)" \
      "$(ratio "$(op reduce256)" "$decode_in")" "$(check "$(ratio "$(op reduce256)" "$decode_in")" 0.15)"
    printf '  sharpen 100      %8s ms = %s of decode (target < 0.50: %s)\n' "$(op sharpen)" \
      "$(ratio "$(op sharpen)" "$decode_in")" "$(check "$(ratio "$(op sharpen)" "$decode_in")" 0.50)"
    printf '  smooth 100       %8s ms = %s of decode (target < 0.50: %s)\n' "$(op smooth)" \
      "$(ratio "$(op smooth)" "$decode_in")" "$(check "$(ratio "$(op smooth)" "$decode_in")" 0.50)"
    printf '  encode q90       %8s ms in process = %s of the cjpeg command (which also reads its BMP)\n' \
      "$(op encode)" "$(ratio "$(op encode)" "$cjpeg_ms")"
  } >> "$report"
done
echo
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
cat "$report"
