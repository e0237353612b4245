#!/usr/bin/env bash
# Writing a 24 MP photo as PNG: our 24-bit writer beside vips and convert on the same picture
# (each reads the JPEG first), with the files' sizes, and our whole 8-bit save (quantising
# included) for reference. Then the write alone, 24-bit and 8-bit, as our driver times it
# (median of RUNS), with the file sizes; given a git revision BASE, that revision's writer is
# built too and timed in turn with ours, for a before and after on the same machine and load.
#
#   bench/png_write_bench.sh [RUNS] [BASE]      RUNS per command, default 3
#
# Pictures and results go to bench/out/ (ignored by git); BASE is built in bench/out/base-BASE/.
set -euo pipefail
runs=${1:-3}
base=${2:-}
source "$(dirname "$0")/tools.sh"
enter_bench_folders
require_tools "$HYPERFINE" "$CONVERT" "$VIPS" "$PYTHON3"
build_release_targets "$build" "$out" imgdll_bench_op
driver=$build/bin/imgdll_bench_op

base_driver=
if [ -n "$base" ]; then
  base_id=$(git rev-parse --short "$base^{commit}")
  base_root=$out/base-$base_id
  if [ ! -x "$base_root/build/bin/imgdll_bench_op" ]; then
    echo "building $base_id's driver in $base_root"
    rm -rf "$base_root/src"
    mkdir -p "$base_root/src"
    git archive "$base_id" | tar -x -C "$base_root/src"
    (cd "$base_root/src" && build_release_targets "$base_root/build" "$base_root" imgdll_bench_op)
  fi
  base_driver=$base_root/build/bin/imgdll_bench_op
fi

jpg=$out/trimora-24mp.jpg
make_photo_picture "$jpg" 6000 4000

"$HYPERFINE" --warmup 1 --runs "$runs" --style basic --export-json "$out/png_write.json" \
  -n "ours 24-bit" "$driver png24 $jpg $out/write-ours24.png" \
  -n "vips 24-bit" "$VIPS copy $jpg $out/write-vips24.png" \
  -n "convert 24-bit" "$CONVERT $jpg $out/write-convert24.png" \
  -n "ours 8-bit (quantising included)" "$driver png8 $jpg $out/write-ours8.png"

# The write alone: each driver's "write N ms" line, RUNS times in turn, into OUT/writes.txt as
# "who mode ms".
: > "$out/writes.txt"
for (( run = 0; run < runs; run++ )); do
  for mode in png24 png8; do
    for who in ours base; do
      program=$driver
      if [ "$who" = base ]; then
        [ -n "$base_driver" ] || continue
        program=$base_driver
      fi
      ms=$("$program" "$mode" "$jpg" "$out/write-$who-$mode.png" 2>&1 \
        | sed -n 's/^write \([0-9]*\) ms$/\1/p')
      echo "$who $mode $ms" >> "$out/writes.txt"
    done
  done
done

{
  echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  "$PYTHON3" - "$out" "${base_id:-}" <<'PY'
import json, os, statistics, sys
out, base = sys.argv[1], sys.argv[2]
files = {"ours 24-bit": "write-ours24.png", "vips 24-bit": "write-vips24.png",
         "convert 24-bit": "write-convert24.png", "ours 8-bit (quantising included)": "write-ours8.png"}
for r in json.load(open(os.path.join(out, "png_write.json")))["results"]:
    size = os.path.getsize(os.path.join(out, files[r["command"]]))
    print(f"{r['command']:34s} {r['median'] * 1000:7.0f} ms  {size / 2**20:6.1f} MiB")
times = {}
for line in open(os.path.join(out, "writes.txt")):
    who, mode, ms = line.split()
    times.setdefault((who, mode), []).append(float(ms))
print(f"write alone, median of {len(times[('ours', 'png24')])}:")
for mode, name in (("png24", "24-bit"), ("png8", "8-bit")):
    ours = statistics.median(times[("ours", mode)])
    ours_size = os.path.getsize(os.path.join(out, f"write-ours-{mode}.png"))
    line = f"  {name:7s} ours {ours:6.0f} ms {ours_size:10d} bytes"
    if ("base", mode) in times:
        was = statistics.median(times[("base", mode)])
        was_size = os.path.getsize(os.path.join(out, f"write-base-{mode}.png"))
        line += (f" | {base} {was:6.0f} ms {was_size:10d} bytes"
                 f" | {was / ours:4.2f} x as fast, size {100.0 * ours_size / was_size - 100:+.2f} %")
    print(line)
PY
} | tee "$out/png_write_summary.txt"
