#!/usr/bin/env bash
# Builds the Debian packages of a build with cpack, checks their control
# fields and contents, unpacks them into a scratch root with dpkg-deb -x
# (nothing is installed into the machine), and builds and runs the programs
# of CONSUMER_DIR and avlsh against that root.
#   package_test.sh BUILD_DIR CONSUMER_DIR
# Beside what consumers.sh reads, CTest passes cpack in CPACK and the
# package names in AVLPATH_RUNTIME_PACKAGE and AVLPATH_DEV_PACKAGE.
set -euo pipefail
build=$1 consumer=$2
test_name="package test"
# shellcheck source=../install/consumers.sh
source "$(dirname "$0")/../install/consumers.sh"

for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null ||
    fail "$tool is needed to build and unpack the packages (sudo tools/install-legs.sh tests installs dpkg-dev)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

quiet "$CPACK" -G DEB --config "$build/CPackConfig.cmake" -B "$work/debs"
arch=$(dpkg --print-architecture)
version=$AVLPATH_VERSION
runtime=$work/debs/${AVLPATH_RUNTIME_PACKAGE}_${version}_$arch.deb
dev=$work/debs/${AVLPATH_DEV_PACKAGE}_${version}_$arch.deb
[ -f "$runtime" ] && [ -f "$dev" ] || { ls "$work/debs"; fail "cpack did not make $(basename "$runtime") and $(basename "$dev")"; }

field() { dpkg-deb -f "$1" "$2"; }
for deb in "$runtime" "$dev"; do
  [ "$(field "$deb" Version)" = "$version" ] || fail "$(basename "$deb") has version $(field "$deb" Version)"
  [ "$(field "$deb" Description | wc -l)" -gt 2 ] || fail "$(basename "$deb") has no long description"
done
# dpkg-shlibdeps found what the binaries link; the dev package needs the
# runtime package of its own version.
field "$runtime" Depends | grep -q 'libc6 (>=' || fail "the runtime package does not depend on libc6"
field "$dev" Depends | grep -qF "$AVLPATH_RUNTIME_PACKAGE (= $version)" ||
  fail "the dev package does not depend on $AVLPATH_RUNTIME_PACKAGE (= $version): $(field "$dev" Depends)"
# The runtime package holds the library under its soname and nothing else,
# with a shlibs entry for the packages built against it.
libs=$(dpkg-deb -c "$runtime" | awk '$1 !~ /^d/ { print $6 }' | sort | paste -sd ' ')
[ "$libs" = "./usr/$AVLPATH_LIBDIR/libavlpath.so.$AVLPATH_SOVERSION ./usr/$AVLPATH_LIBDIR/libavlpath.so.$version" ] ||
  fail "the runtime package holds $libs"
dpkg-deb -e "$runtime" "$work/control"
grep -qx "libavlpath $AVLPATH_SOVERSION $AVLPATH_RUNTIME_PACKAGE (>= $version)" "$work/control/shlibs" ||
  fail "the runtime package's shlibs file is wrong: $(cat "$work/control/shlibs")"
dpkg-deb -c "$dev" | awk '{ print $6 }' | grep -q "libavlpath\.so\." && fail "the dev package holds the runtime library"

dpkg-deb -x "$runtime" "$work/root"
dpkg-deb -x "$dev" "$work/root"
check_installed "$work/root/usr"
check_avlsh "$work/root/usr"
check_consumers "$work/root/usr" "$consumer"
echo "package test: $(basename "$runtime") and $(basename "$dev") unpacked, consumers and avlsh ran"
