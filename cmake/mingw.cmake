# Cross-builds the Windows DLL with the mingw-w64 -posix compilers of the
# target named by AVLPATH_MINGW (GoogleTest does not compile with the -win32
# ones).  The wine session the tests run in is set up by
# tools/windows-leg.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER   ${AVLPATH_MINGW}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${AVLPATH_MINGW}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  ${AVLPATH_MINGW}-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${AVLPATH_MINGW}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
