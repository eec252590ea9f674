#!/usr/bin/env bash
# Builds the API reference from the build's Doxyfile in a scratch folder and
# fails on any Doxygen warning: an undocumented public name, a broken
# reference, a malformed command.
#   docs_test.sh DOXYGEN DOXYFILE
set -euo pipefail
doxygen=$1 doxyfile=$2
if [ -z "$doxygen" ] || ! command -v "$doxygen" >/dev/null; then
  echo "docs: doxygen not found (tools/install-legs.sh tests installs it)" >&2
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
{
  cat "$doxyfile"
  echo "OUTPUT_DIRECTORY = $scratch"
  echo "WARN_LOGFILE = $scratch/warnings.log"
} | "$doxygen" - >"$scratch/out.log" 2>&1 || { cat "$scratch/out.log"; exit 1; }
[ -s "$scratch/html/index.html" ] || { echo "docs: no html/index.html was written" >&2; exit 1; }
if [ -s "$scratch/warnings.log" ]; then
  echo "docs: Doxygen warned:" >&2
  cat "$scratch/warnings.log" >&2
  exit 1
fi
echo "docs: $(ls "$scratch/html" | wc -l) pages, no warning"
