# 64-bit ARM, little-endian; the tests run under qemu-aarch64.
set(AVLPATH_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
