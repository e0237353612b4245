#!/usr/bin/env bash
# Many pictures into a folder: 48 photos of 12 MP (4240 x 2832 JPEG) to a long side of 1024,
#   (a) by one trimora batch run into a folder, on all cores,
#   (b) by a shell loop of one-picture batch runs, one after the other,
#   (c) by vipsthumbnail given the same list (-s 1024).
# hyperfine's wall time, pictures per second, and peak memory (GNU time's maximum resident set
# size) of (a) against the number of jobs times a one-picture run's. Targets: (a) at least 1.8
# times the loop's throughput on 2 cores, and ahead of vipsthumbnail. On a machine shared with
# other work no pool can do better than the cores it is given: the same run also times two
# independent CPU-bound processes (sha256sum of the 48 inputs) side by side against one, and
# prints that ratio as the ceiling a parallel speed-up had about then.
#
#   bench/many_pictures_bench.sh [build folder, default build]
#
# The pictures are generated once into bench/out/ (not in the repository).
set -euo pipefail
source "$(dirname "$0")/tools.sh"
enter_bench_folders "${1:-build}"
scripts/install-deps.sh
require_tools "$HYPERFINE" "$CONVERT" "$VIPSTHUMBNAIL" "$GNU_TIME" "$PYTHON3"
build_targets_in "$build" trimora
trimora=$(realpath "$build/bin/trimora")

count=48
size=1024
photo="$out/many-12mp.jpg"
make_photo_picture "$photo" 4240 2832
inputs="$out/many-in"
mkdir -p "$inputs"
for i in $(seq -w 1 "$count"); do
  [ -f "$inputs/photo-$i.jpg" ] || cp "$photo" "$inputs/photo-$i.jpg"
done
folder_out="$out/many-out-folder"
loop_out="$out/many-out-loop"
vips_out="$out/many-out-vips"

export KELVANE_NONINTERACTIVE=1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
cores=$(nproc)
# The parallelism the machine gives now: one hashing process, then two side by side.
SHA256SUM=/usr/bin/sha256sum  # coreutils
hash_once="$SHA256SUM $inputs/*.jpg > /dev/null"
ceiling_json="$out/many_pictures_ceiling.json"
"$HYPERFINE" --warmup 1 --runs 3 --export-json "$ceiling_json" -n one "$hash_once" \
  -n two "$hash_once & $hash_once; wait"

json="$out/many_pictures.json"
"$HYPERFINE" --warmup 1 --runs 3 --export-json "$json" \
  --prepare "rm -rf $folder_out $loop_out $vips_out && mkdir -p $loop_out $vips_out" \
  -n "trimora folder" "$trimora /B 100 /S $size $inputs /O $folder_out/" \
  -n "trimora loop" \
  "for f in $inputs/*.jpg; do $trimora /B 100 /S $size \$f /O $loop_out/\$(basename \$f); done" \
  -n vipsthumbnail "$VIPSTHUMBNAIL $inputs/*.jpg -s $size -o $vips_out/%s.jpg[Q=85]"

# Maximum resident set size in KiB of the command given.
peak_kb() {
  "$GNU_TIME" -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
rm -rf "$folder_out"
folder_kb=$(peak_kb "$trimora" /B 100 /S "$size" "$inputs" /O "$folder_out/")
one_kb=$(peak_kb "$trimora" /B 100 /S "$size" "$inputs/photo-01.jpg" /O "$out/many-one.jpg")
vips_kb=$(peak_kb "$VIPSTHUMBNAIL" "$inputs"/*.jpg -s "$size" -o "$vips_out/%s.jpg[Q=85]")

summary="$out/many_pictures_summary.txt"
"$PYTHON3" - "$json" "$count" "$cores" "$folder_kb" "$one_kb" "$vips_kb" "$ceiling_json" \
  > "$summary" <<'PY'
import json, sys
path, count, cores, folder_kb, one_kb, vips_kb, ceiling_path = sys.argv[1:]
count, cores = int(count), int(cores)
runs = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
hashes = {r["command"]: r["median"] for r in json.load(open(ceiling_path))["results"]}
folder, loop, vips = runs["trimora folder"], runs["trimora loop"], runs["vipsthumbnail"]
mib = lambda kb: int(kb) / 1024
print(f"{count} pictures of 12 MP to 1024 on {cores} cores (median of 3 runs):")
print(f"  trimora folder  {folder:6.2f} s  {count/folder:5.1f} pictures/s")
print(f"  trimora loop    {loop:6.2f} s  {count/loop:5.1f} pictures/s")
print(f"  vipsthumbnail   {vips:6.2f} s  {count/vips:5.1f} pictures/s")
print(f"  folder / loop throughput {loop/folder:.2f} (target >= 1.8 on 2 cores); "
      f"folder / vipsthumbnail throughput {vips/folder:.2f} (target > 1)")
print(f"  ceiling: two independent processes ran {2 * hashes['one'] / hashes['two']:.2f} x "
      f"as fast as one on this machine at the time")
print(f"  peak memory: folder run {mib(folder_kb):.0f} MiB, one picture {mib(one_kb):.0f} MiB "
      f"(folder = {int(folder_kb)/int(one_kb):.2f} x one picture, at most {cores} jobs), "
      f"vipsthumbnail {mib(vips_kb):.0f} MiB")
PY
echo
cat "$summary"
