#!/bin/sh
# The licence says the same everywhere: LICENSE, the Debian copyright file,
# the manual page and the program's banner name one holder and year, and the
# copyright file carries LICENSE's permission text word for word as Expat.
# Usage: licence_check.sh SOURCE_DIR CORVANE
set -u

source=$1
corvane=$2
copyright=$source/packaging/copyright
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d /tmp/corvane-licence.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

# LICENSE from its permission text on, against the copyright file's Expat
# paragraph unfolded (one leading blank off, a lone "." is an empty line).
sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" >"$work/license.txt"
awk '/^License: Expat$/ { inside = 1; next }
     inside && /^ / { line = substr($0, 2); print (line == "." ? "" : line); next }
     inside { inside = 0 }' "$copyright" >"$work/expat.txt"
[ -s "$work/license.txt" ] || fail "LICENSE has no permission text"
[ -s "$work/expat.txt" ] || fail "packaging/copyright has no License: Expat paragraph with its text"
if ! cmp -s "$work/license.txt" "$work/expat.txt"; then
  fail "the Expat text in packaging/copyright differs from LICENSE:"
  diff "$work/license.txt" "$work/expat.txt" >&2
fi

# The "Files: *" paragraph must name that licence.
licence=$(awk '/^Files: \*$/ { inside = 1; next }
               inside && /^License:/ { print $2; exit }
               /^$/ { inside = 0 }' "$copyright")
[ "$licence" = Expat ] || fail "packaging/copyright: Files: * has License: '$licence', not Expat"

(cd "$work" && "$corvane") >"$work/banner.txt" 2>&1
holder="2026 the Corvane developers"
while read -r file notice; do
  grep -qxF "$notice" "$file" || fail "$file lacks the line: $notice"
done <<EOF
$source/LICENSE Copyright (c) $holder
$copyright Copyright: $holder
$source/doc/corvane.1 Copyright \\(co $holder.
$work/banner.txt Corvane v0.04 - Binkley session report, (c) $holder
EOF

[ "$failures" -eq 0 ] || exit 1
echo "the licence agrees everywhere"
