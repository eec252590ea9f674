#!/usr/bin/env bash
# Every ```c and ```cpp block of a README is a complete program: each is
# compiled against the build's headers and library (C99 or C++17, warnings
# as errors) and run, and must end with status 0.  A ```text block that
# follows a program with nothing but blank lines between is what the
# program prints, compared byte for byte.
#   readme_examples.sh README INCLUDE_DIR LIBRARY
# CTest passes the build's compilers and flags in CC, CXX, CFLAGS, CXXFLAGS
# and LDFLAGS.
set -uo pipefail
readme=$1 include=$2 library=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes each program to ex<N>.<c|cpp> (its first line in ex<N>.line) and
# the text shown after it to ex<N>.expected.
awk -v dir="$work" '
  function flush_pending() { pending = "" }
  /^```(c|cpp)$/ && !inside {
    inside = 1; n++; lang = substr($0, 4); file = dir "/ex" n "." lang
    print FNR + 1 > (dir "/ex" n ".line"); printf "" > file; flush_pending(); next
  }
  /^```text$/ && !inside && pending != "" {
    inside = 1; file = pending ".expected"; printf "" > file; pending = ""; next
  }
  /^```/ {
    if (inside && lang != "") { pending = dir "/ex" n }
    else if (!inside) { flush_pending() }
    inside = !inside; lang = ""; file = ""; next
  }
  inside { if (file != "") print > file; next }
  /^[[:space:]]*$/ { next }
  { flush_pending() }
' "$readme"

read -r -a cflags <<<"${CFLAGS:-}"
read -r -a cxxflags <<<"${CXXFLAGS:-}"
read -r -a ldflags <<<"${LDFLAGS:-}"
# A cross build's programs run under its emulator (AVLPATH_EMULATOR, words).
read -r -a emulator <<<"${AVLPATH_EMULATOR-}"
libdir=$(dirname "$library")
failed=0
count=0
for source in "$work"/ex*.c "$work"/ex*.cpp; do
  [ -e "$source" ] || continue
  count=$((count + 1))
  base=${source%.*}
  where="$readme:$(cat "$base.line")"
  if ! grep -q 'main(' "$source"; then
    echo "$where: not a complete program (no main): show the program whole"
    failed=1; continue
  fi
  if [ "${source##*.}" = c ]; then
    compile=("${CC:-cc}" "${cflags[@]}" -std=c99)
  else
    compile=("${CXX:-c++}" "${cxxflags[@]}" -std=c++17)
  fi
  if ! "${compile[@]}" -Wall -Wextra -Wpedantic -Werror -I"$include" "$source" -o "$base" \
       "$library" -Wl,-rpath,"$libdir" "${ldflags[@]}" >"$base.log" 2>&1; then
    echo "$where: does not compile:"; cat "$base.log"
    failed=1; continue
  fi
  "${emulator[@]}" "$base" >"$base.out" 2>&1
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "$where: ended with status $status:"; cat "$base.out"
    failed=1; continue
  fi
  if [ -e "$base.expected" ] && ! diff -u "$base.expected" "$base.out"; then
    echo "$where: printed something other than the text the README shows after it"
    failed=1
  fi
done
[ "$count" -gt 0 ] || { echo "$readme: no c or cpp block found"; exit 1; }
[ "$failed" -eq 0 ] && echo "$count programs of $readme compiled and ran as shown"
exit "$failed"
