#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere and runs the installed
# programs from there with a bare environment, so nothing of the build folder can be used. Then
# checks the desktop files and the manual pages as the desktop's tools read them.
#   install_test.sh BUILD_FOLDER
# The test makes its own picture: a small BMP, which the installed Trimora turns into the JPEG
# that both programs then read.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A 16 x 16 24-bit BMP of a colour ramp (rows of 48 bytes, bottom row first).
write_bmp() {
  {
    printf 'BM'
    printf '\x36\x03\x00\x00'                                     # file size 54 + 768
    printf '\x00\x00\x00\x00\x36\x00\x00\x00'                     # pixels at 54
    printf '\x28\x00\x00\x00\x10\x00\x00\x00\x10\x00\x00\x00' # header, 16 x 16
    printf '\x01\x00\x18\x00\x00\x00\x00\x00\x00\x03\x00\x00' # 24 bits, 768 bytes
    printf '\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    local y x
    for ((y = 0; y < 16; y++)); do
      for ((x = 0; x < 16; x++)); do
        printf "\x$(printf %02x $((x * 16)))\x$(printf %02x $((y * 16)))\x80"
      done
    done
  } > "$1"
}

cmake --install "$build" --prefix "$work/first/usr" >/dev/null
mv "$work/first" "$work/moved"
prefix=$work/moved/usr
home=$work/home
mkdir -p "$home"
run() { env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
            KELVANE_NONINTERACTIVE=1 "$@"; }

[ "$(run "$prefix/bin/trimora" --version)" = "Trimora 1.0" ] || fail "trimora --version"
write_bmp "$work/ramp.bmp"
run "$prefix/bin/trimora" /B 100 /S 16 "$work/ramp.bmp" /O "$work/ramp.jpg" ||
  fail "batch run of a BMP exited $?"
picture=$work/ramp.jpg
run "$prefix/bin/trimora" /B 100 /S 64 "$picture" /O "$work/small.jpg" ||
  fail "batch run exited $?"
[ -s "$work/small.jpg" ] || fail "batch run wrote no output"
[ "$(run "$prefix/bin/tessaly" --version)" = "Tessaly 1.0" ] || fail "tessaly --version"
run "$prefix/bin/tessaly" /B 90 /S 64 "$picture" /O "$work/square.jpg" ||
  fail "tessaly's batch run exited $?"
[ -s "$work/square.jpg" ] || fail "tessaly's batch run wrote no output"
libraries=$(ldd "$prefix/bin/trimora")
[[ "$libraries" != *"$build"* ]] || fail "trimora uses the build folder: $libraries"
[[ "$libraries" == *"=> $prefix/bin/../lib/libimgdll.so"* ]] ||
  fail "trimora does not use the installed libimgdll: $libraries"
[ -e "$prefix/bin/tips_VEXALD.txt" ] || fail "no tips file beside trimora"

# Each program's window module is found in the installed tree: the window opens (on the
# offscreen platform) and stays until it is stopped.
for program in trimora tessaly; do
  status=0
  run QT_QPA_PLATFORM=offscreen timeout 3 "$prefix/bin/$program" >/dev/null 2>&1 || status=$?
  [ "$status" = 124 ] || fail "$program's window did not open from the installed tree ($status)"
done

# The launcher finds no application jar in the installed runtime and says so.
message=$(run "$prefix/bin/3DZendrel" 2>&1 || true)
[[ "$message" == *"Can't find Zendrel class"* ]] || fail "3DZendrel said: $message"

# Programs built on the library find it through pkg-config.
flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs imgdll)
printf '#include <imaging_library.h>\nint main(void) { return ImgErrorText(1) == 0; }\n' \
  >"$work/use.c"
# shellcheck disable=SC2086
cc "$work/use.c" -o "$work/use" $flags -Wl,-rpath,"$prefix/lib" || fail "cannot link libimgdll"
"$work/use" || fail "libimgdll's error text"

for desktop in "$prefix"/share/applications/*.desktop; do
  desktop-file-validate "$desktop" || fail "$desktop"
done
for metainfo in "$prefix"/share/metainfo/*.xml; do
  appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null || fail "$metainfo"
done
for page in "$prefix"/share/man/man1/*.1; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done
for program in trimora tessaly; do
  [ -s "$prefix/share/icons/hicolor/48x48/apps/$program.png" ] || fail "no theme icon of $program"
  [ -s "$prefix/share/man/man1/$program.1" ] || fail "no manual page of $program"
done

# The Debian package from the same rules, with the libraries' packages as its dependencies.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null 2>&1 || fail "cpack"
package=$(echo "$work"/deb/kelvane-suite_*.deb)
depends=$(dpkg-deb -f "$package" Depends)
for library in libjpeg62-turbo libpng16-16 libtiff6 libgif7 libqt6widgets6; do
  [[ "$depends" == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done
contents=$(dpkg-deb -c "$package")
[[ "$contents" == *" ./usr/bin/trimora"$'\n'* ]] || fail "the package holds no trimora"
# Every program and library in the package is stripped: no symbol table, no debug information.
dpkg-deb -x "$package" "$work/unpacked"
while IFS= read -r -d '' binary; do
  [[ $(file -b "$binary") == ELF* ]] || continue
  sections=$(readelf -SW "$binary")
  [[ "$sections" != *" .symtab "* && "$sections" != *" .debug_"* ]] ||
    fail "the package's ${binary#"$work/unpacked"} is not stripped"
done < <(find "$work/unpacked" -type f -print0)
echo "installed tree works from $prefix; package $(basename "$package")"
