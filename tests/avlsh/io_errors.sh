#!/usr/bin/env bash
# Input that cannot be read and output that cannot be written end avlsh's
# run at once, with the system's reason and status 2 (a failed dot file:
# that line, status 1).  Each case has 10 seconds: a reader that spins on
# a failed read runs into the limit.
#   io_errors.sh AVLSH
set -uo pipefail
avlsh=$1
# A cross build's avlsh runs under its emulator (AVLPATH_EMULATOR, words).
run="${AVLPATH_EMULATOR:+$AVLPATH_EMULATOR }\"$avlsh\""
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'fill t 100000 random\nwalk t inorder\n' > "$work/walk.avl"
printf 'fill t 10 random\ndot t /dev/full\necho went on\n' > "$work/dot.avl"
failed=0
# name | shell command ($run, $work) | status | text the output must hold
while IFS='|' read -r name command status expected; do
  out=$(cd "$work" && timeout 10 bash -c "$command" 2>&1)
  got=$?
  if [ "$got" -ne "$status" ] || ! grep -qF -- "$expected" <<<"$out"; then
    echo "$name: status $got (expected $status), printed:"; echo "$out"
    echo "(expected it to hold: $expected)"
    failed=1
  fi
done <<EOT
script is a folder|$run "$work"|2|cannot read '$work': Is a directory
standard input is a folder|$run < "$work"|2|cannot read '<stdin>': Is a directory
standard input closed|$run <&-|2|cannot read '<stdin>': Bad file descriptor
output full|$run walk.avl > /dev/full|2|cannot write the output: No space left on device
help to a full output|$run --help > /dev/full|2|cannot write the output: No space left on device
dot file full|$run dot.avl|1|dot.avl:2: cannot write '/dev/full': No space left on device
EOT
[ -e /dev/full ] || { echo "no /dev/full here"; exit 1; }
exit "$failed"
