#!/bin/sh
# Runs corvane on a copy of the bundled example under valgrind's memcheck and
# fails on any memory error or leak. Skipped (77) when valgrind is missing.
set -eu
corvane=$1
examples=$2
command -v valgrind >/dev/null 2>&1 || { echo "valgrind not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples"/CORVANE.CFG "$examples"/binkley.log "$examples"/header.txt "$examples"/footer.txt \
  "$examples"/totals.cfg "$examples"/binkley.log.1.gz "$work"/
cd "$work"
valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,possible \
  "$corvane" -C CORVANE.CFG >console.txt
grep -q "Corvane complete." console.txt
test -s report.txt
# The second example: a compressed log, the totals and the CSV.
valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,possible \
  "$corvane" -C totals.cfg >console.txt
grep -q "Corvane complete." console.txt
test -s totals.txt
test -s sessions.csv
