# Sourced by the benchmark scripts: the other tools they run, by the path their Debian package
# installs (dpkg -L), so that another program of the same name earlier on PATH is never measured
# or used in their place.
HYPERFINE=/usr/bin/hyperfine              # hyperfine
DJPEG=/usr/bin/djpeg                      # libjpeg-turbo-progs
CJPEG=/usr/bin/cjpeg                      # libjpeg-turbo-progs
CONVERT=/usr/bin/convert-im6.q16          # imagemagick-6.q16
IDENTIFY=/usr/bin/identify-im6.q16        # imagemagick-6.q16
VIPSTHUMBNAIL=/usr/bin/vipsthumbnail      # libvips-tools
VIPS=/usr/bin/vips                        # libvips-tools
HEIF_ENC=/usr/bin/heif-enc                # libheif-examples
CWEBP=/usr/bin/cwebp                      # webp
CJXL=/usr/bin/cjxl                        # libjxl-tools
GNU_TIME=/usr/bin/time                    # time
PNGQUANT=/usr/bin/pngquant                # pngquant
PYTHON3=/usr/bin/python3                  # python3

# Fails with the missing tool's name unless every tool named is installed.
require_tools() {
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
  done
}

# Enters the repository and sets root, out (bench/out, made if missing) and build (BUILD, taken
# from the repository when relative; build-bench by default).
enter_bench_folders() {
  cd "$(dirname "${BASH_SOURCE[0]}")/.."
  root=$PWD
  out=$root/bench/out
  build=${1:-build-bench}
  [[ $build == /* ]] || build=$root/$build
  mkdir -p "$out"
}

# Builds the TARGETs in BUILD, configured first as RelWithDebInfo when it is no build folder yet
# (an existing one keeps its type).
build_targets_in() {
  local build=$1
  shift
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  fi
  cmake --build "$build" -j2 --target "$@"
}

# Configures BUILD as a Release build of the repository (the current folder) and builds the
# TARGETs, with the logs in OUT; shows the log's end and fails when either step fails.
build_release_targets() {
  local build=$1 out=$2
  shift 2
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$out/configure.log" 2>&1 \
    || { cat "$out/configure.log"; exit 1; }
  cmake --build "$build" -j"$(nproc)" --target "$@" > "$out/build.log" 2>&1 \
    || { tail -30 "$out/build.log"; exit 1; }
}

# Writes FILE (its extension names the type), a photo-like W x H picture, unless it exists: a
# plasma fractal drawn at a quarter of the size and enlarged (smooth areas and fine detail) with
# light sensor-like noise, quality 90 for a JPEG.
make_photo_picture() {
  local file=$1 width=$2 height=$3
  [ -f "$file" ] && return 0
  echo "generating $file ($width x $height)"
  "$CONVERT" -size "$(( width / 4 ))x$(( height / 4 ))" -seed 7 plasma:fractal \
    -resize "${width}x${height}!" -attenuate 0.15 +noise Gaussian -depth 8 -quality 90 "$file"
}

# Prints the command's maximum resident set size in MiB (its output is discarded).
peak_mib() {
  { "$GNU_TIME" -v "$@" > /dev/null; } 2>&1 \
    | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); printf "%.0f", $2 / 1024 }'
}
