#!/usr/bin/env bash
# Builds the Windows DLL and its tests with mingw-w64 and runs them under
# wine: tools/windows-leg.sh 32 (the windows32 workflow) or 64 (windows64).
#
# One wine session serves the whole run, the test discovery of the build
# included: without it every program waits seconds for wine's helpers.  No
# DISPLAY, so a message box returns at once instead of waiting for a click.
set -euo pipefail
cd "$(dirname "$0")/.."
bits=${1:-32}
case $bits in
  32) preset=windows32 arch=win32 loader=/usr/lib/wine/wine ;;
  64) preset=windows64 arch=win64 loader=/usr/lib/wine/wine64 ;;
  *) echo "usage: $0 [32|64]" >&2; exit 2 ;;
esac
# wine64 alone runs a 32-bit program as if it succeeded: insist on the loader.
[ -x "$loader" ] || { echo "windows-leg: $loader missing; run tools/install-legs.sh" >&2; exit 1; }

build=$PWD/build/$preset
export WINEPREFIX=$build/wineprefix WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
# The order matters: wineserver -p fails while a server runs, and a server
# left behind would hold the caller's output open.  Making a prefix failed
# once in a while ("could not load kernel32.dll"); a fresh one is made once
# more before the leg gives up.
if ! wineboot -i </dev/null >"$build/wineboot.log" 2>&1; then
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
  rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
  wineboot -i </dev/null >>"$build/wineboot.log" 2>&1
fi
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot </dev/null >>"$build/wineboot.log" 2>&1
# A program under wine ended once at start, with no output and a failure, in
# one of 149 tests that passed alone and in every rerun: the tests that fail
# run once more, and a failure that repeats fails the leg.
rm -f "$build/Testing/Temporary/LastTestsFailed.log"
if ! cmake --workflow --preset "$preset"; then
  [ -s "$build/Testing/Temporary/LastTestsFailed.log" ] || exit 1
  echo "windows-leg: the failed tests run once more"
  ctest --test-dir "$build" --rerun-failed --output-on-failure --timeout 600 </dev/null
fi
