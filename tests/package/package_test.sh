#!/usr/bin/env bash
# Builds the Debian packages of a build with cpack, checks their control
# fields and contents, installs them with dpkg into a scratch root that has
# a dpkg database of its own (nothing is installed into the machine), builds
# and runs the programs of CONSUMER_DIR and avlsh against that root, and
# removes and purges them again.  dpkg needs root, or fakeroot.
#   package_test.sh BUILD_DIR CONSUMER_DIR
# Beside what consumers.sh reads, CTest passes cpack in CPACK and the
# package names in AVLPATH_RUNTIME_PACKAGE and AVLPATH_DEV_PACKAGE.
set -euo pipefail
build=$1 consumer=$2
test_name="package test"
# shellcheck source=../install/consumers.sh
source "$(dirname "$0")/../install/consumers.sh"

for tool in dpkg dpkg-deb dpkg-shlibdeps pkg-config; do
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
  field "$deb" Maintainer | grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' ||
    fail "$(basename "$deb") has no maintainer with an e-mail address: $(field "$deb" Maintainer)"
done
# dpkg-shlibdeps found what the binaries link; the dev package needs the
# runtime package of its own version.
field "$runtime" Depends | grep -q 'libc6 (>=' || fail "the runtime package does not depend on libc6"
field "$dev" Depends | grep -qF "$AVLPATH_RUNTIME_PACKAGE (= $version)" ||
  fail "the dev package does not depend on $AVLPATH_RUNTIME_PACKAGE (= $version): $(field "$dev" Depends)"
# avlsh built with readline needs its library's package.
if readelf -d "$build/avlsh" | grep -qF '[libreadline.so.'; then
  field "$dev" Depends | grep -q 'libreadline[0-9]* (>=' ||
    fail "avlsh links readline, but the dev package does not depend on it: $(field "$dev" Depends)"
fi
# The runtime package holds the library under its soname and nothing else,
# with a shlibs entry for the packages built against it.
libs=$(dpkg-deb -c "$runtime" | awk '$1 !~ /^d/ { print $6 }' | sort | paste -sd ' ')
[ "$libs" = "./usr/$AVLPATH_LIBDIR/libavlpath.so.$AVLPATH_SOVERSION ./usr/$AVLPATH_LIBDIR/libavlpath.so.$version" ] ||
  fail "the runtime package holds $libs"
dpkg-deb -e "$runtime" "$work/control"
grep -qx "libavlpath $AVLPATH_SOVERSION $AVLPATH_RUNTIME_PACKAGE (>= $version)" "$work/control/shlibs" ||
  fail "the runtime package's shlibs file is wrong: $(cat "$work/control/shlibs")"
# dpkg's ldconfig trigger updates the loader's cache: no maintainer script
# runs ldconfig, and none is left for dpkg -r to keep the package for.
grep -qx "activate-noawait ldconfig" "$work/control/triggers" 2>/dev/null ||
  fail "the runtime package does not activate the ldconfig trigger"
dpkg-deb -e "$dev" "$work/dev-control"
for script in "$work"/control/{pre,post}{inst,rm} "$work"/dev-control/{pre,post}{inst,rm}; do
  [ ! -e "$script" ] || fail "a package has a maintainer script: $(cat "$script")"
done
dpkg-deb -c "$dev" | awk '{ print $6 }' | grep -q "libavlpath\.so\." && fail "the dev package holds the runtime library"

# A root of its own for dpkg, whose database holds the host's entries of
# the packages that ours depend on, so that dpkg checks the dependencies.
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status"
for deb in "$runtime" "$dev"; do field "$deb" Depends; done | tr ',' '\n' |
  sed 's/[(|].*//; s/[[:space:]]//g' | grep -vx "$AVLPATH_RUNTIME_PACKAGE" | sort -u |
  while read -r package; do
    { dpkg-query -s "$package:$arch" 2>/dev/null || dpkg-query -s "$package"; } >>"$admin/status" &&
      echo >>"$admin/status"
  done ||
  fail "a package that ours depend on is not installed on this machine"
dpkg_root() { if [ "$(id -u)" = 0 ]; then dpkg --root="$root" "$@"; else fakeroot dpkg --root="$root" --force-not-root "$@"; fi; }
[ "$(id -u)" = 0 ] || command -v fakeroot >/dev/null || fail "dpkg needs root or fakeroot to install the packages"
state() { dpkg-query --admindir="$admin" -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | tr -d ' ' || true; }
installed_files() { [ ! -d "$root/usr" ] || find "$root/usr" \( -type f -o -type l \) | sort; }

quiet dpkg_root -i "$runtime" "$dev"
for package in "$AVLPATH_RUNTIME_PACKAGE" "$AVLPATH_DEV_PACKAGE"; do
  [ "$(state "$package")" = ii ] || fail "$package is in state '$(state "$package")' after dpkg -i, not ii"
done

# Under /usr, avlpath.pc names the system's folders as they are, which
# pkg-config leaves out of the flags; under a sysroot it names the root's.
export PKG_CONFIG_PATH=$root/usr/$AVLPATH_LIBDIR/pkgconfig
[ "$(pkg-config --variable=includedir avlpath)" = "/usr/$AVLPATH_INCLUDEDIR" ] &&
  [ "$(pkg-config --variable=libdir avlpath)" = "/usr/$AVLPATH_LIBDIR" ] ||
  fail "avlpath.pc names $(pkg-config --variable=includedir avlpath) and $(pkg-config --variable=libdir avlpath), not /usr/$AVLPATH_INCLUDEDIR and /usr/$AVLPATH_LIBDIR"
flags=$(pkg-config --cflags --libs avlpath | xargs)
[ "$flags" = -lavlpath ] || fail "pkg-config --cflags --libs avlpath prints '$flags', not the system folders left out"
export PKG_CONFIG_SYSROOT_DIR=$root
check_installed "$root/usr"
check_avlsh "$root/usr"
check_consumers "$root/usr" "$consumer"

# Neither package has conffiles or maintainer scripts, so dpkg -r leaves
# nothing for a purge: both leave the database at once, with their files.
uninstall() {
  quiet dpkg_root "$1" "$AVLPATH_DEV_PACKAGE" "$AVLPATH_RUNTIME_PACKAGE"
  for package in "$AVLPATH_RUNTIME_PACKAGE" "$AVLPATH_DEV_PACKAGE"; do
    [ -z "$(state "$package")" ] || fail "$package is in state '$(state "$package")' after dpkg $1, not gone"
  done
  local left
  left=$(installed_files)
  [ -z "$left" ] || fail "dpkg $1 left files: $left"
}
uninstall -r
quiet dpkg_root -i "$runtime" "$dev"
uninstall -P
echo "package test: $(basename "$runtime") and $(basename "$dev") installed, consumers and avlsh ran, removed and purged"
