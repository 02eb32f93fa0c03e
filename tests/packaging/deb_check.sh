#!/bin/sh
# Builds the Debian package from the build tree into a scratch directory and
# checks its control fields and contents; lintian, when installed, must
# report nothing at warning level or above. The package is then unpacked:
# its corvane, run on its example, must write the very report and console
# lines that the build tree's corvane writes on examples/, and its nightly
# job's files must work with it. An optimised build is hardened as Debian
# builds its packages: lintian's pedantic level finds nothing to say about
# it. Skipped (77) without dpkg-deb.
# Usage: deb_check.sh CPACK BUILD_DIR CORVANE SOURCE_DIR [HARDENED]
#   HARDENED: 1 when the build is optimised and not sanitized
set -eu
cpack=$1
build=$2
corvane=$3
source=$4
hardened=${5-0}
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
# dpkg-shlibdeps names the decompression libraries, liblzma from the version
# that reads lzip.
for library in "zlib1g (>= " "libbz2-1.0" "liblzma5 (>= 5.4" "libzstd1 (>= " "liblz4-1 (>= "; do
  grep "^ *Depends: " "$out/info.txt" | grep -qF "$library" ||
    { echo "Depends lacks $library"; cat "$out/info.txt"; exit 1; }
done
dpkg-deb --contents "$deb" >"$out/contents.txt"
doc=./usr/share/doc/corvane
examples=$doc/examples
for path in ./usr/bin/corvane ./usr/share/man/man1/corvane.1.gz \
  $doc/copyright $doc/changelog.gz $examples/CORVANE.CFG $examples/binkley.log \
  $examples/header.txt $examples/footer.txt $examples/corvane-nightly.service \
  $examples/corvane-nightly.timer $examples/corvane-nightly.crontab $examples/nightly.cfg \
  $examples/corvane.logrotate $examples/rotated.cfg; do
  grep -q " $path\$" "$out/contents.txt" || { echo "package lacks $path"; exit 1; }
done
# The examples are in their folder, not at the top of the documentation.
stray=$(grep -o " $doc/[^/][^/]*\$" "$out/contents.txt" | grep -v -x -e " $doc/copyright" \
  -e " $doc/changelog.gz" -e " $doc/README.md" -e " $doc/examples" || true)
[ -z "$stray" ] || { echo "package has at the top of $doc:$stray"; exit 1; }

if command -v lintian >/dev/null 2>&1; then
  # Only its findings go to the report; as root it also warns on stderr.
  if ! lintian --fail-on error,warning "$deb" >"$out/lintian.txt" 2>"$out/lintian.err" ||
    grep -q '^[EW]:' "$out/lintian.txt"; then
    echo "lintian:"
    cat "$out/lintian.txt" "$out/lintian.err"
    exit 1
  fi
  if [ "$hardened" = 1 ]; then
    lintian -I --pedantic "$deb" >"$out/pedantic.txt" 2>/dev/null || true
    if grep 'hardening-' "$out/pedantic.txt"; then
      echo "lintian finds the package built without the usual hardening"
      exit 1
    fi
  fi
else
  echo "lintian not installed; the package is not linted"
fi

root=$out/root
dpkg-deb -x "$deb" "$root"
installed=$root/usr/share/doc/corvane/examples
mkdir "$out/installed" "$out/built"
cp "$installed/CORVANE.CFG" "$installed/header.txt" "$installed/footer.txt" \
  "$installed/binkley.log" "$out/installed/"
cp "$source/examples/CORVANE.CFG" "$source/examples/header.txt" "$source/examples/footer.txt" \
  "$source/examples/binkley.log" "$out/built/"
(cd "$out/installed" && "$root/usr/bin/corvane" >console.txt 2>&1) ||
  { echo "the package's corvane on its example failed:"; cat "$out/installed/console.txt"; exit 1; }
(cd "$out/built" && "$corvane" >console.txt 2>&1) ||
  { echo "the build tree's corvane on examples/ failed:"; cat "$out/built/console.txt"; exit 1; }
for name in report.txt console.txt; do
  cmp "$out/built/$name" "$out/installed/$name" ||
    { echo "the package's example run differs from the build tree's in $name"; exit 1; }
done

sh "$(dirname "$0")/nightly_check.sh" "$root/usr/bin/corvane" "$installed" "$installed"
echo "the package installs and runs its example"
