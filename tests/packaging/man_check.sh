#!/bin/sh
# The manual page must format without a single groff warning, on a UTF-8
# terminal and on a plain ASCII one alike.
# Usage: man_check.sh PAGE
set -u

page=$1
if ! command -v groff >/dev/null 2>&1; then
  echo "groff not found; skipping"
  exit 77
fi

status=0
for device in utf8 ascii; do
  if ! warnings=$(groff -man -ww -T"$device" -z "$page" 2>&1) || [ -n "$warnings" ]; then
    echo "FAIL: groff -man -ww -T$device -z $page:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
exit "$status"
