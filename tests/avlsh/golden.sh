#!/usr/bin/env bash
# Runs avlsh on a script in a scratch folder and compares what it prints
# (standard output and error together, times masked, then every .dot file
# the script wrote) with the expected text, and its exit status.
#   golden.sh AVLSH SCRIPT EXPECTED STATUS [OPTION...]
set -uo pipefail
avlsh=$1 script=$2 expected=$3 status=$4
shift 4
# A cross build's programs run under its emulator (AVLPATH_EMULATOR, words).
read -r -a emulator <<< "${AVLPATH_EMULATOR-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$script" "$work/"
cd "$work"
# A sanitizer's finding must not pass for the status 1 of a failed line.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=99"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=99"
"${emulator[@]}" "$avlsh" "$@" "$(basename "$script")" > printed 2>&1
got=$?
sed -E 's/^time [0-9]+\.[0-9]{3} ms$/time (masked) ms/' printed > out
for dot in *.dot; do
    [ -e "$dot" ] && { echo "== $dot"; cat "$dot"; } >> out
done
if [ "$got" -ne "$status" ]; then
    echo "exit status $got, expected $status"; cat out; exit 1
fi
diff -u "$expected" out
