#!/usr/bin/env bash
# Feeds avlsh a generated script of random command lines, valid and broken,
# in a scratch folder: it must end with status 0 or 1, not by a signal or a
# sanitizer's report.
#   fuzz.sh GENERATOR AVLSH SEED LINES [OPTION...]
set -uo pipefail
generator=$1 avlsh=$2 seed=$3 lines=$4
shift 4
# A cross build's programs run under its emulator (AVLPATH_EMULATOR, words).
read -r -a emulator <<< "${AVLPATH_EMULATOR-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"${emulator[@]}" "$generator" "$seed" "$lines" > fuzz.avl || exit 1
# A program that ends at once with status 0 (under a wrong emulator) must
# not pass: the script holds a line per command at least.
written=$(wc -l < fuzz.avl)
[ "$written" -ge "$lines" ] || { echo "the generator wrote $written lines of $lines"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=99"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=99"
"${emulator[@]}" "$avlsh" "$@" fuzz.avl > out 2> errors
got=$?
echo "$(grep -c . errors) of $lines lines failed; exit status $got"
if [ "$got" -gt 1 ]; then
    tail -n 40 errors; exit 1
fi
