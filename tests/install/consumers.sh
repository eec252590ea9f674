# Sourced by the install and package tests: checks an installed tree under
# a prefix and builds the programs of a consumer folder against it, with
# CMake's find_package and with plain compiler commands from pkg-config.
# Each program must print what <consumer>/<program>.out holds.  The caller
# sets `work` (a scratch folder) and `test_name`; CTest passes the build's
# compilers and flags in CC, CXX, CFLAGS, CXXFLAGS and LDFLAGS (which CMake
# reads as well), its generator in CMAKE_GENERATOR, its cmake in CMAKE, and
# whether the build found oneTBB in AVLPATH_PARALLEL (1 or empty), and
# what the install must hold in AVLPATH_LIBDIR, AVLPATH_INCLUDEDIR,
# AVLPATH_BINDIR, AVLPATH_MANDIR, AVLPATH_VERSION and AVLPATH_SOVERSION
# (empty for a static library).  A cross build's programs run under the
# emulator that AVLPATH_EMULATOR names (words), if any.
read -r -a emulator <<<"${AVLPATH_EMULATOR-}"

fail() { echo "$test_name: $*" >&2; exit 1; }
# Logged quietly; shown when the step fails.
quiet() {
  "$@" >"$work/log" 2>&1 || { cat "$work/log"; fail "failed: $*"; }
}

# The headers, and the library's links and soname.
check_installed() {
  local prefix=$1 libdir=$1/$AVLPATH_LIBDIR
  for h in error.h list.h tree.h list.hpp tree.hpp iterator.hpp key_order.hpp key_range.hpp core/field.hpp core/list.hpp core/tree.hpp; do
    [ -f "$prefix/$AVLPATH_INCLUDEDIR/avlpath/$h" ] || fail "avlpath/$h is not installed"
  done
  if [ -n "$AVLPATH_SOVERSION" ]; then
    local so=libavlpath.so
    [ "$(readlink "$libdir/$so")" = "$so.$AVLPATH_SOVERSION" ] || fail "$so does not link to $so.$AVLPATH_SOVERSION"
    [ "$(readlink "$libdir/$so.$AVLPATH_SOVERSION")" = "$so.$AVLPATH_VERSION" ] ||
      fail "$so.$AVLPATH_SOVERSION does not link to $so.$AVLPATH_VERSION"
    readelf -d "$libdir/$so.$AVLPATH_VERSION" | grep -qF "Library soname: [$so.$AVLPATH_SOVERSION]" ||
      fail "$so.$AVLPATH_VERSION does not have the soname $so.$AVLPATH_SOVERSION"
  fi
}

# avlsh and its manual page; avlsh finds the library from its own folder.
check_avlsh() {
  local prefix=$1
  local avlsh=$prefix/$AVLPATH_BINDIR/avlsh
  [ -x "$avlsh" ] || fail "avlsh is not installed"
  [ -f "$prefix/$AVLPATH_MANDIR/man1/avlsh.1.gz" ] || fail "the manual page of avlsh is not installed"
  printf 'fill t 100 random\ncheck t\n' | env -u LD_LIBRARY_PATH "${emulator[@]}" "$avlsh" >"$work/out" 2>&1 ||
    { cat "$work/out"; fail "the installed avlsh failed"; }
  grep -qx "t: balanced, keys in order, 100 records" "$work/out" ||
    { cat "$work/out"; fail "the installed avlsh printed something else"; }
}

# Runs a built program, which must load the library under libdir and print
# what its .out file holds.
check_program() {
  local program=$1 libdir=$2
  "${emulator[@]}" "$program" >"$work/out" 2>&1 || { cat "$work/out"; fail "$program failed"; }
  diff -u "$work/src/$(basename "$program").out" "$work/out" || fail "$program printed something else"
  # A program on avlpath::cxx alone needs no library.
  local loaded
  # (ldd's list, from the program's own loader, under the emulator if any)
  loaded=$(LD_TRACE_LOADED_OBJECTS=1 "${emulator[@]}" "$program" | sed -n 's/^[[:space:]]*libavlpath\.so[.0-9]* => \([^ ]*\) .*/\1/p')
  if [ -n "$loaded" ] && [ "$(realpath "$loaded")" != "$(realpath "$libdir/libavlpath.so.$AVLPATH_VERSION")" ]; then
    fail "$program loads '$loaded', not the installed library"
  fi
}

# Builds and runs the consumers against the tree under prefix, once through
# find_package and once through pkg-config; the programs run as a user
# starts them, with nothing in LD_LIBRARY_PATH.
check_consumers() {
  local prefix=$1 consumer=$2 libdir=$1/$AVLPATH_LIBDIR
  command -v pkg-config >/dev/null ||
    fail "pkg-config is needed to build against avlpath.pc (sudo tools/install-legs.sh tests installs it)"
  cp -R "$consumer" "$work/src"
  unset LD_LIBRARY_PATH

  quiet "$CMAKE" -S "$work/src" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix"
  grep -qx "avlpath_DIR:PATH=$libdir/cmake/avlpath" "$work/cmake/CMakeCache.txt" ||
    fail "find_package took an avlpath other than the one installed"
  quiet "$CMAKE" --build "$work/cmake"
  check_program "$work/cmake/c_consumer" "$libdir"
  check_program "$work/cmake/cxx_consumer" "$libdir"
  # The parallel consumer, where find_package finds oneTBB, as it must
  # where the build found it (AVLPATH_PARALLEL).
  if [ -x "$work/cmake/parallel_consumer" ]; then
    check_program "$work/cmake/parallel_consumer" "$libdir"
  elif [ -n "${AVLPATH_PARALLEL-}" ]; then
    fail "the build found oneTBB but find_package(avlpath) gave no avlpath::parallel"
  fi

  export PKG_CONFIG_PATH=$libdir/pkgconfig
  [ "$(pkg-config --modversion avlpath)" = "$AVLPATH_VERSION" ] || fail "pkg-config found another avlpath.pc"
  local package cflags cxxflags ldflags rpath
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
  check_program "$work/pc/c_consumer" "$libdir"
  check_program "$work/pc/cxx_consumer" "$libdir"
  if [ -x "$work/cmake/parallel_consumer" ]; then
    local parallel
    read -r -a parallel <<<"$(pkg-config --cflags --libs avlpath-parallel)"
    quiet "$CXX" "${cxxflags[@]}" -std=c++17 -Wall -Wextra -Wpedantic -Werror "$work/src/parallel_consumer.cpp" \
      -o "$work/pc/parallel_consumer" "${parallel[@]}" "${ldflags[@]}"
    check_program "$work/pc/parallel_consumer" "$libdir"
  fi
  # Without an rpath, LD_LIBRARY_PATH names the folder, as the README says.
  if [ -n "$AVLPATH_SOVERSION" ]; then
    mkdir "$work/plain"
    quiet "$CC" "${cflags[@]}" -std=c99 "$work/src/c_consumer.c" -o "$work/plain/c_consumer" \
      "${package[@]}" "${ldflags[@]}"
    if "${emulator[@]}" "$work/plain/c_consumer" >/dev/null 2>&1; then
      fail "a program without an rpath found the library: another libavlpath is installed where the loader looks"
    fi
    LD_LIBRARY_PATH=$libdir check_program "$work/plain/c_consumer" "$libdir"
  fi
}
