#!/bin/sh
# Builds the Debian package from the build tree into a scratch directory and
# checks its control fields and contents; lintian, when installed, must
# report no errors. Skipped (77) without dpkg-deb.
# Usage: deb_check.sh CPACK BUILD_DIR
set -eu
cpack=$1
build=$2
command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb not installed"; exit 77; }

out=$(mktemp -d /tmp/corvane-deb.XXXXXX)
trap 'rm -rf "$out"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/corvane_*.deb)

dpkg-deb --info "$deb" >"$out/info.txt"
for field in "Package: corvane" "Version: 0.04" "Section: utils" "Maintainer: " "Depends: " \
  "Description: "; do
  grep -q "^ *$field" "$out/info.txt" || { echo "control lacks $field"; cat "$out/info.txt"; exit 1; }
done
dpkg-deb --contents "$deb" >"$out/contents.txt"
for path in ./usr/bin/corvane ./usr/share/man/man1/corvane.1.gz \
  ./usr/share/doc/corvane/copyright ./usr/share/doc/corvane/changelog.gz \
  ./usr/share/doc/corvane/CORVANE.CFG ./usr/share/doc/corvane/binkley.log; do
  grep -q " $path\$" "$out/contents.txt" || { echo "package lacks $path"; exit 1; }
done

if command -v lintian >/dev/null 2>&1; then
  lintian "$deb" >"$out/lintian.txt" 2>&1 || true
  if grep -q '^E:' "$out/lintian.txt"; then
    cat "$out/lintian.txt"
    exit 1
  fi
fi
