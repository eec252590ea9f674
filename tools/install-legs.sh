#!/usr/bin/env bash
# Installs what the tests and the 32-bit Linux, Windows, ARM64 and s390x legs
# need, with apt-get.  Safe to run again: packages already present cost a few seconds.
# Any failure stops the script with the reason, so a leg is never skipped
# quietly.
#   tools/install-legs.sh          32-bit Linux, 32-bit and 64-bit Windows,
#                                  64-bit ARM and s390x Linux, libFuzzer
#   tools/install-legs.sh tests    what the README's test command needs
#                                  beyond cmake and g++
set -euo pipefail

die() { echo "install-legs: $*" >&2; exit 1; }

mode=${1:-legs}
[ "$mode" = legs ] || [ "$mode" = tests ] || die "usage: $0 [tests]"
# GoogleTest for the tests; the install and package tests build programs
# against avlpath.pc with pkg-config; the docs test runs Doxygen; the
# package test dpkg-shlibdeps (dpkg-dev); the chart test matplotlib; avlsh's
# prompt and its test GNU readline; the parallel tests oneTBB; the Boost
# interface program is built against Boost.Intrusive too (libboost-dev).
tests=(libgtest-dev pkg-config doxygen dpkg-dev python3-matplotlib libreadline-dev libtbb-dev libboost-dev)
linux32=(g++-multilib)
win32=(g++-mingw-w64-i686-posix wine wine32:i386)
win64=(g++-mingw-w64-x86-64-posix wine64)
# Debian's cross GCC conflicts with g++-multilib: clang++ compiles for these
# machines over the cross sysroots (glibc, GCC's runtimes, binutils), and
# qemu's user-mode emulator runs the programs.
emulated=(clang qemu-user-static)
for arch in arm64:aarch64 s390x:s390x; do
  emulated+=("libc6-dev-${arch%%:*}-cross" "libstdc++-12-dev-${arch%%:*}-cross"
    "libgcc-12-dev-${arch%%:*}-cross" "binutils-${arch##*:}-linux-gnu")
done
# The fuzz step of CI builds libFuzzer targets with clang++ and its runtime.
fuzz=(libclang-rt-14-dev)
all=("${tests[@]}")
if [ "$mode" = legs ]; then
  [ "$(dpkg --print-architecture)" = amd64 ] || die "the legs need an amd64 host, not $(dpkg --print-architecture)"
  all+=("${linux32[@]}" "${win32[@]}" "${win64[@]}" "${emulated[@]}" "${fuzz[@]}")
fi

missing=()
for p in "${all[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-legs: everything present"
  exit 0
fi
echo "install-legs: installing ${missing[*]}"
[ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null || die "needs root or sudo to run apt-get"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
command -v apt-get >/dev/null || die "apt-get not found: the legs are set up for Debian and Ubuntu"

# Packages and the wine prefixes of the Windows legs take about 3.5 GB.
need_mb=4000
[ "$mode" = legs ] || need_mb=400
for dir in /var/cache/apt /usr "${TMPDIR:-/tmp}"; do
  free_mb=$(df -Pm "$dir" | awk 'NR == 2 { print $4 }')
  [ "$free_mb" -ge "$need_mb" ] ||
    die "only ${free_mb} MB free under $dir; the legs need about ${need_mb} MB"
done

export DEBIAN_FRONTEND=noninteractive
if [ "$mode" = legs ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386 || die "dpkg --add-architecture i386 failed"
fi
$SUDO apt-get update -q || die "apt-get update failed"
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" ||
  die "apt-get install ${missing[*]} failed"

# A 32-bit program under wine64 alone exits 0 without running: insist on wine32.
for p in "${all[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    die "$p is still not installed"
done
for tool in pkg-config doxygen dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || die "$tool not found after the install"
done
/usr/bin/python3 -c "import matplotlib" || die "/usr/bin/python3 cannot import matplotlib after the install"
if [ "$mode" = legs ]; then
  for tool in i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix wine wineserver; do
    command -v "$tool" >/dev/null || die "$tool not found after the install"
  done
  [ -e /usr/lib/wine/wine ] || die "wine32 did not install /usr/lib/wine/wine"
  for triple in aarch64 s390x; do
    command -v "qemu-$triple-static" >/dev/null || die "qemu-$triple-static not found after the install"
    command -v "$triple-linux-gnu-ld" >/dev/null || die "$triple-linux-gnu-ld not found after the install"
    [ -d "/usr/$triple-linux-gnu/lib" ] || die "the $triple-linux-gnu sysroot is missing"
  done
  command -v clang++ >/dev/null || die "clang++ not found after the install"
fi
echo "install-legs: done"
