#!/usr/bin/env bash
# Builds every fuzz/*_fuzz.cpp target with clang++ and libFuzzer into
# build/fuzz/ (or $AVLPATH_FUZZ_BUILD).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${AVLPATH_FUZZ_BUILD:-$root/build/fuzz}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$out/CMakeCache.txt" ]; then
  cmake -S "$root/fuzz" -B "$out" "${generator[@]}" -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" >/dev/null
fi
cmake --build "$out" --parallel
