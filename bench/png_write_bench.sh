#!/usr/bin/env bash
# Writing a 24 MP photo as PNG: our 24-bit writer beside vips and convert on the same picture
# (each reads the JPEG first; our driver also prints the write alone), with the files' sizes,
# and our whole 8-bit save (quantising included) for reference.
#
#   bench/png_write_bench.sh [RUNS]      hyperfine runs per command, default 3
#
# Pictures and results go to bench/out/ (ignored by git).
set -euo pipefail
runs=${1:-3}
source "$(dirname "$0")/tools.sh"
enter_bench_folders
require_tools "$HYPERFINE" "$CONVERT" "$VIPS" "$PYTHON3"
build_release_targets "$build" "$out" imgdll_bench_op
driver=$build/bin/imgdll_bench_op

jpg=$out/trimora-24mp.jpg
make_photo_picture "$jpg" 6000 4000

"$HYPERFINE" --warmup 1 --runs "$runs" --style basic --export-json "$out/png_write.json" \
  -n "ours 24-bit" "$driver png24 $jpg $out/write-ours24.png" \
  -n "vips 24-bit" "$VIPS copy $jpg $out/write-vips24.png" \
  -n "convert 24-bit" "$CONVERT $jpg $out/write-convert24.png" \
  -n "ours 8-bit (quantising included)" "$driver png8 $jpg $out/write-ours8.png"

{
  echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "ours 24-bit: $("$driver" png24 "$jpg" "$out/write-ours24.png" 2>&1 | tr '\n' ' ')"
  echo "ours 8-bit: $("$driver" png8 "$jpg" "$out/write-ours8.png" 2>&1 | tr '\n' ' ')"
  "$PYTHON3" - "$out" <<'PY'
import json, os, sys
out = sys.argv[1]
files = {"ours 24-bit": "write-ours24.png", "vips 24-bit": "write-vips24.png",
         "convert 24-bit": "write-convert24.png", "ours 8-bit (quantising included)": "write-ours8.png"}
for r in json.load(open(os.path.join(out, "png_write.json")))["results"]:
    size = os.path.getsize(os.path.join(out, files[r["command"]]))
    print(f"{r['command']:34s} {r['median'] * 1000:7.0f} ms  {size / 2**20:6.1f} MiB")
PY
} | tee "$out/png_write_summary.txt"
