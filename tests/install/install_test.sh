#!/usr/bin/env bash
# Installs a build into a scratch prefix, moves it, and builds the programs
# of CONSUMER_DIR against it outside the source tree twice: with CMake's
# find_package and with plain compiler commands from pkg-config.  Each
# program must print what CONSUMER_DIR/<program>.out holds.
#   install_test.sh BUILD_DIR CONSUMER_DIR
# CTest passes the build's compilers and flags in CC, CXX, CFLAGS, CXXFLAGS
# and LDFLAGS (which CMake reads as well), its generator in CMAKE_GENERATOR,
# its cmake in CMAKE, and what the install must hold in AVLPATH_LIBDIR,
# AVLPATH_INCLUDEDIR, AVLPATH_VERSION and AVLPATH_SOVERSION (empty for a
# static library).
set -euo pipefail
build=$1 consumer=$2

fail() { echo "install test: $*" >&2; exit 1; }
command -v pkg-config >/dev/null ||
  fail "pkg-config is needed to build against avlpath.pc (sudo tools/install-legs.sh tests installs it)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Logged quietly; shown when the step fails.
quiet() {
  "$@" >"$work/log" 2>&1 || { cat "$work/log"; fail "failed: $*"; }
}

# Moved after the install, so whatever the packages find must come from
# their own place.
quiet "$CMAKE" --install "$build" --prefix "$work/installed"
prefix=$work/prefix
mv "$work/installed" "$prefix"
libdir=$prefix/$AVLPATH_LIBDIR

for h in error.h list.h tree.h list.hpp tree.hpp core/field.hpp core/list.hpp core/tree.hpp; do
  [ -f "$prefix/$AVLPATH_INCLUDEDIR/avlpath/$h" ] || fail "avlpath/$h is not installed"
done
if [ -n "$AVLPATH_SOVERSION" ]; then
  so=libavlpath.so
  [ "$(readlink "$libdir/$so")" = "$so.$AVLPATH_SOVERSION" ] || fail "$so does not link to $so.$AVLPATH_SOVERSION"
  [ "$(readlink "$libdir/$so.$AVLPATH_SOVERSION")" = "$so.$AVLPATH_VERSION" ] ||
    fail "$so.$AVLPATH_SOVERSION does not link to $so.$AVLPATH_VERSION"
  readelf -d "$libdir/$so.$AVLPATH_VERSION" | grep -qF "Library soname: [$so.$AVLPATH_SOVERSION]" ||
    fail "$so.$AVLPATH_VERSION does not have the soname $so.$AVLPATH_SOVERSION"
fi

cp -R "$consumer" "$work/src"
# The programs run as a user starts them: nothing in LD_LIBRARY_PATH, so
# each finds the library through what it was built with.
unset LD_LIBRARY_PATH
# Runs a built program, which must load the installed library and print
# what its .out file holds.
check() {
  local program=$1
  "$program" >"$work/out" 2>&1 || { cat "$work/out"; fail "$program failed"; }
  diff -u "$work/src/$(basename "$program").out" "$work/out" || fail "$program printed something else"
  # A program on avlpath::cxx alone needs no library.
  local loaded
  loaded=$(ldd "$program" | sed -n 's/^[[:space:]]*libavlpath\.so[.0-9]* => \([^ ]*\) .*/\1/p')
  if [ -n "$loaded" ] && [ "$(realpath "$loaded")" != "$(realpath "$libdir/libavlpath.so.$AVLPATH_VERSION")" ]; then
    fail "$program loads '$loaded', not the installed library"
  fi
}

quiet "$CMAKE" -S "$work/src" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix"
grep -qx "avlpath_DIR:PATH=$libdir/cmake/avlpath" "$work/cmake/CMakeCache.txt" ||
  fail "find_package took an avlpath other than the one installed"
quiet "$CMAKE" --build "$work/cmake"
check "$work/cmake/c_consumer"
check "$work/cmake/cxx_consumer"

export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion avlpath)" = "$AVLPATH_VERSION" ] || fail "pkg-config found another avlpath.pc"
read -r -a package <<<"$(pkg-config --cflags --libs avlpath)"
read -r -a cflags <<<"${CFLAGS:-}"
read -r -a cxxflags <<<"${CXXFLAGS:-}"
read -r -a ldflags <<<"${LDFLAGS:-}"
# As the README builds a program: the library's folder as its rpath.
rpath=-Wl,-rpath,$(pkg-config --variable=libdir avlpath)
mkdir "$work/pc"
quiet "$CC" "${cflags[@]}" -std=c99 -Wall -Wextra -Wpedantic -Werror "$work/src/c_consumer.c" \
  -o "$work/pc/c_consumer" "${package[@]}" "$rpath" "${ldflags[@]}"
quiet "$CXX" "${cxxflags[@]}" -std=c++17 -Wall -Wextra -Wpedantic -Werror "$work/src/cxx_consumer.cpp" \
  -o "$work/pc/cxx_consumer" "${package[@]}" "$rpath" "${ldflags[@]}"
check "$work/pc/c_consumer"
check "$work/pc/cxx_consumer"
# Without an rpath, LD_LIBRARY_PATH names the folder, as the README says.
if [ -n "$AVLPATH_SOVERSION" ]; then
  mkdir "$work/plain"
  quiet "$CC" "${cflags[@]}" -std=c99 "$work/src/c_consumer.c" -o "$work/plain/c_consumer" \
    "${package[@]}" "${ldflags[@]}"
  if "$work/plain/c_consumer" >/dev/null 2>&1; then
    fail "a program without an rpath found the library: another libavlpath is installed where the loader looks"
  fi
  LD_LIBRARY_PATH=$libdir check "$work/plain/c_consumer"
fi
echo "install test: installed, found by find_package and pkg-config, consumers ran"
