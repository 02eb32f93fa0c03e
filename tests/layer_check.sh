#!/bin/sh
# Fails when a file under src/ includes from a layer above its own. The
# layers, top down, are driver, stats, io and text: each includes only from
# itself and the ones below; main.cpp stands above them all.
# Usage: layer_check.sh SOURCE_DIR
set -eu
cd "$1/src"

rank_of() {
  case $1 in
    driver) echo 3 ;;
    stats) echo 2 ;;
    io) echo 1 ;;
    text) echo 0 ;;
    *) echo none ;;
  esac
}

failures=0
for file in $(find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | sort); do
  case $file in
    main.cpp) own=4 ;;
    */*) own=$(rank_of "${file%%/*}") ;;
    *) own=none ;;
  esac
  if [ "$own" = none ]; then
    echo "FAIL: $file is in no layer"
    failures=$((failures + 1))
    continue
  fi
  included_files=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  for included in $included_files; do
    case $included in
      */*) theirs=$(rank_of "${included%%/*}") ;;
      *) theirs=none ;;
    esac
    if [ "$theirs" = none ]; then
      echo "FAIL: $file includes $included, which is in no layer"
      failures=$((failures + 1))
    elif [ "$theirs" -gt "$own" ]; then
      echo "FAIL: $file includes $included, from a layer above its own"
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "every include under src/ is from its own layer or one below"
