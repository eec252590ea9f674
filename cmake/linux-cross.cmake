# Cross-builds for another Linux machine with clang++ over Debian's cross
# sysroot packages (libc6-dev-<arch>-cross, libstdc++-12-dev-<arch>-cross,
# binutils-<triple>): GCC's runtimes for the target, compiled by clang, since
# Debian's cross GCC cannot be installed beside g++-multilib, which the
# 32-bit Linux leg uses.  The tests run under qemu's user-mode emulator with
# the sysroot as its library prefix.  AVLPATH_TRIPLE names the target.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${AVLPATH_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${AVLPATH_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${AVLPATH_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Named by path, so that a missing emulator fails the tests instead of
# passing them.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${CMAKE_SYSTEM_PROCESSOR}-static -L /usr/${AVLPATH_TRIPLE})
