#!/bin/sh
# Installs the build into a scratch DESTDIR under /usr, checks that every file
# lands where the package and the manual say, and runs the installed example.
# Usage: install_check.sh CMAKE BUILD_DIR SOURCE_DIR [CONFIG]
set -u

cmake=$1
build=$2
source=$3
config=${4-}

stage=$(mktemp -d /tmp/corvane-install.XXXXXX) || exit 1
trap 'rm -rf "$stage"' EXIT
trap 'exit 1' HUP INT TERM
root=$stage/root
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if [ -n "$config" ]; then
  set -- --config "$config"
else
  set --
fi
if ! DESTDIR=$root "$cmake" --install "$build" --prefix /usr "$@" >"$stage/install.log" 2>&1; then
  cat "$stage/install.log" >&2
  echo "FAIL: cmake --install did not succeed" >&2
  exit 1
fi

[ -x "$root/usr/bin/corvane" ] || fail "usr/bin/corvane missing or not executable"
[ -s "$root/usr/share/man/man1/corvane.1" ] || fail "usr/share/man/man1/corvane.1 missing"

doc=$root/usr/share/doc/corvane
[ -s "$doc/README.md" ] || fail "usr/share/doc/corvane/README.md missing"
# Byte for byte: a changed line end would break the example. The examples
# go into a folder of their own, beside the README and the copyright.
for name in CORVANE.CFG header.txt footer.txt binkley.log totals.cfg binkley.log.1.gz \
  corvane-nightly.service corvane-nightly.timer corvane-nightly.crontab nightly.cfg \
  corvane.logrotate rotated.cfg; do
  if [ ! -f "$doc/examples/$name" ]; then
    fail "usr/share/doc/corvane/examples/$name missing"
  elif ! cmp -s "$source/examples/$name" "$doc/examples/$name"; then
    fail "usr/share/doc/corvane/examples/$name differs from examples/$name"
  fi
done
top=$(cd "$doc" && ls | tr '\n' ' ')
[ "$top" = "README.md copyright examples " ] ||
  fail "usr/share/doc/corvane/ holds $top instead of README.md, copyright and examples/"

if command -v man >/dev/null 2>&1 && [ -f "$root/usr/share/man/man1/corvane.1" ]; then
  if ! LC_ALL=C MANWIDTH=80 man -l "$root/usr/share/man/man1/corvane.1" >"$stage/man.txt" 2>"$stage/man.err"; then
    fail "man -l on the installed page failed"
  fi
  [ -s "$stage/man.err" ] && fail "man -l printed: $(cat "$stage/man.err")"
  grep -q '^SYNOPSIS' "$stage/man.txt" || fail "man -l output has no SYNOPSIS section"
fi

# The example must run as shipped from a copy of the doc directory.
if [ -x "$root/usr/bin/corvane" ] && [ -d "$doc" ]; then
  mkdir "$stage/run" && cp "$doc/examples/CORVANE.CFG" "$doc/examples/header.txt" \
    "$doc/examples/footer.txt" "$doc/examples/binkley.log" "$stage/run/" || exit 1
  (cd "$stage/run" && "$root/usr/bin/corvane") >"$stage/run.out" 2>&1
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "installed corvane on the example exited with $status: $(cat "$stage/run.out")"
  elif [ ! -s "$stage/run/report.txt" ]; then
    fail "installed corvane on the example wrote no report.txt"
  else
    first=$(head -n 1 "$doc/examples/header.txt")
    last=$(tail -n 1 "$doc/examples/footer.txt")
    [ "$(head -n 1 "$stage/run/report.txt")" = "$first" ] || fail "report does not begin with the header"
    [ "$(tail -n 1 "$stage/run/report.txt")" = "$last" ] || fail "report does not end with the footer"
    grep -q 'Statistics for day: 08 Mar' "$stage/run/report.txt" ||
      fail "report has no table for the example's last day"
  fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed tree is complete"
