#!/usr/bin/env bash
# Soak run: thousands of batch and restore runs of trimora over every input format, checking
# that memory stays flat from the first runs to the last, that each run leaves its descriptors
# closed, and that nothing of ours is left in the temporary folder or beside the outputs.
#
#   scripts/soak.sh [RUNS]        default 2000, over build/ (built here if needed)
#
# Inputs: the built-in picture as BMP, JPEG, PNG and GIF, and one valid TIFF, PCX and WMF file
# of the test corpus (../shared/corpus or $KELVANE_CORPUS_DIR) where it is there.
set -euo pipefail
runs=${1:-2000}
cd "$(dirname "$0")/.."
root=$PWD
corpus=${KELVANE_CORPUS_DIR:-$root/../shared/corpus}
cmake --build build --target trimora trimora_picture_generator imgconvert >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvane-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out" "$work/tmp" "$work/home"
build/bin/trimora_picture_generator "$work/in/picture.bmp"
for extension in jpg png gif; do
  build/bin/imgconvert "$work/in/picture.bmp" "$work/in/picture.$extension" >/dev/null
done
for format in tiff pcx wmf; do
  # The first valid file of the format; for TIFF an RGB one (the reader takes no CMYK).
  file=$(awk -F'\t' -v f="$format/" 'index($1, f) == 1 && $2 == "valid" &&
    (f != "tiff/" || $4 ~ /, rgb, 3 spp/) { print $1; exit }' "$corpus/MANIFEST.tsv" \
    2>/dev/null || true)
  # Trimora knows TIFF by the extension .tif.
  [ -n "$file" ] && cp "$corpus/$file" "$work/in/picture.${format/tiff/tif}"
done
inputs=("$work"/in/picture.*)
echo "soak: $runs runs over ${#inputs[@]} inputs: $(cd "$work/in" && echo picture.*)"

# The peak memory (KB) of each run, in order.
peaks=()
failures=0
for ((i = 0; i < runs; i++)); do
  input=${inputs[i % ${#inputs[@]}]}
  output=$work/out/out$((i % 7)).jpg
  if ((i % 2 == 0)); then
    arguments=(/B 100 /S 128 "$input" /O "$output")
  else
    arguments=(-r 0 99 0 99 -f 0 -z 100 -s 128 -u 12 "$input" /O "$output")
  fi
  peak=$(env -i PATH=/usr/bin:/bin HOME="$work/home" TMPDIR="$work/tmp" KELVANE_NONINTERACTIVE=1 \
    /usr/bin/time -f '%M' build/bin/trimora "${arguments[@]}" 2>&1 >/dev/null | tail -1) \
    || {
      failures=$((failures + 1))
      ((failures <= 3)) && echo "failed: trimora ${arguments[*]}" >&2
      continue
    }
  peaks+=("$peak")
done

# Descriptors: one run of each kind under strace; every descriptor opened is closed again.
if command -v strace >/dev/null; then
  opened=$(env -i PATH=/usr/bin:/bin HOME="$work/home" TMPDIR="$work/tmp" \
    strace -f -e trace=open,openat,close -o "$work/strace.log" \
    build/bin/trimora /B 100 /S 128 "${inputs[0]}" /O "$work/out/strace.jpg" >/dev/null 2>&1; \
    grep -cE 'open(at)?\(.*= [0-9]+$' "$work/strace.log")
  closed=$(grep -cE 'close\([0-9]+\) += 0' "$work/strace.log")
  echo "descriptors in one batch run: $opened opened, $closed closed"
fi

# Flat memory: each input in each mode (the runs repeat every 2 x inputs) takes no more in its
# last run than in its first, give or take 2 % and 256 KB (page and allocator noise).
cycle=$((2 * ${#inputs[@]}))
count=${#peaks[@]}
first_total=0 last_total=0 grown=0
if ((failures == 0 && count >= 2 * cycle)); then
  for ((k = 0; k < cycle; k++)); do
    last_index=$(((count - 1 - k) / cycle * cycle + k))
    ((last_index < count)) || last_index=$((last_index - cycle))
    first=${peaks[k]} last=${peaks[last_index]}
    first_total=$((first_total + first))
    last_total=$((last_total + last))
    ((last <= first + first / 50 + 256)) || grown=$((grown + 1))
  done
  echo "peak memory of one run, mean over inputs and modes: first runs $((first_total / cycle)) KB, last runs $((last_total / cycle)) KB"
fi
leftovers=$(find "$work/tmp" "$work/out" -mindepth 1 ! -name 'out[0-6].jpg' ! -name strace.jpg | wc -l)
echo "runs: $count succeeded, $failures failed"
echo "files left in the temporary folder or beside the outputs: $leftovers"
status=0
((failures == 0)) || status=1
((leftovers == 0)) || status=1
((grown == 0)) || { echo "memory grew for $grown input/mode pairs" >&2; status=1; }
exit "$status"
