#!/usr/bin/env bash
# Makes the Debian package from a build tree (CPack, from what is already built), unpacks it
# into a temporary folder and checks it: control data with the dependencies computed from the
# linked libraries, the files the desktop needs, nothing that is not for users, and a program
# that runs from the unpacked tree with its own copy of the application library.
#   deb_package.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1
version=$2
app_id=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not make the package" >&2
  exit 1
fi
debs=("$work"/out/kestrel_"$version"_*.deb)
if [ ! -f "${debs[0]}" ]; then
  ls -l "$work/out" >&2
  echo "FAIL: no kestrel_${version}_*.deb was made" >&2
  exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Control data.
[ "$(dpkg-deb -f "$deb" Package)" = kestrel ] || fail "package name is not kestrel"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no description"
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 \
  libqcoro6core0; do
  tr ',' '\n' <<< "$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$library" ||
    fail "Depends lacks $library"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"

# What the desktop needs: the program, the desktop entry naming it and its icon, the icon at
# every size, the AppStream metadata naming the desktop entry.
desktop="$root/usr/share/applications/$app_id.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
[ -x "$root/usr/bin/kestrel" ] || fail "usr/bin/kestrel missing or not executable"
[ -f "$desktop" ] || fail "desktop entry $app_id.desktop missing"
[ -f "$metainfo" ] || fail "AppStream metadata $app_id.metainfo.xml missing"
[ -f "$root/usr/share/doc/kestrel/copyright" ] || fail "copyright file missing"
if [ -f "$desktop" ]; then
  grep -qx "Exec=kestrel" "$desktop" || fail "desktop entry does not start kestrel"
  grep -qx "Icon=$app_id" "$desktop" || fail "desktop entry does not name the icon $app_id"
fi
if [ -f "$metainfo" ]; then
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "AppStream metadata does not name the desktop entry"
fi
for size in 16 24 32 48 64 128 256 512; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if [ ! -f "$icon" ]; then
    fail "icon ${size}x${size} missing"
  elif ! file -b "$icon" | grep -q "^PNG image data, $size x $size,"; then
    fail "icon ${size}x${size} is $(file -b "$icon")"
  fi
done

# Users' files only: one program, no demo server, tests or benchmarks.
programs=$(ls "$root/usr/bin")
[ "$programs" = kestrel ] || fail "usr/bin holds more than kestrel: $programs"
extra=$(find "$root" \( -name 'tst_*' -o -name 'bench_*' -o -name '*demo*' -o -name '*.a' \
  -o -name 'make_logo' \) -print)
[ -z "$extra" ] || fail "files that are not for users: $extra"

# The program finds its private library through its run path, inside the unpacked tree.
runpath=$(readelf -d "$root/usr/bin/kestrel" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
case "$runpath" in
'$ORIGIN/'*) ;;
*) fail "run path is not relative to the program: '$runpath'" ;;
esac
libraries=$(ldd "$root/usr/bin/kestrel")
grep -q "not found" <<< "$libraries" && fail "unresolved libraries: $(grep "not found" <<< "$libraries")"
grep -q "libApp.so => $root/usr/" <<< "$libraries" ||
  fail "libApp.so is not taken from the package: $(grep libApp <<< "$libraries")"

output=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/kestrel" --version 2> "$work/stderr") ||
  fail "kestrel --version failed: $(cat "$work/stderr")"
echo "kestrel --version: $output"
[ "$output" = "Kestrel $version" ] || fail "kestrel --version printed '$output'"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
