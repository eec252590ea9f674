# 32-bit Windows; the tests run under wine's 32-bit loader.
set(AVLPATH_MINGW i686)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
