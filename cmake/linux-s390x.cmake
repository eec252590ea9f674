# 64-bit IBM Z, big-endian; the tests run under qemu-s390x.
set(AVLPATH_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
