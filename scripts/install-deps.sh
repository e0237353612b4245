#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the fuzzers and the benchmarks need.
# Idempotent and non-interactive; does nothing when everything is already present.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg62-turbo-dev libpng-dev libtiff-dev libgif-dev libimagequant-dev libexif-dev zlib1g-dev
  libheif-dev libwebp-dev libjxl-dev liblcms2-dev libhwy-dev libdeflate-dev
  libx11-dev libxcb1-dev
  openjdk-17-jdk-headless
  # tests
  libgtest-dev googletest clang libclang-rt-14-dev llvm clang-tidy clang-format
  xvfb xauth libjpeg-turbo-progs pngcheck libtiff-tools imagemagick file
  libheif-examples libavif-bin webp libjxl-tools liblcms2-utils colord-data libimage-exiftool-perl
  # packaging: the install test's checks and cpack -G DEB
  desktop-file-utils appstream man-db dpkg-dev
  # benchmarks
  hyperfine libvips-tools time pngquant
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
