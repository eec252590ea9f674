// The DLL's entry point on Windows.  The library keeps no per-thread state,
// so it asks not to be told about threads starting and ending.  mingw gives
// every DLL a thread-local storage directory, which makes the request fail:
// the notifications then simply come and change nothing.
#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX  // libstdc++ defines it for mingw
#define NOMINMAX
#endif
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) static_cast<void>(DisableThreadLibraryCalls(instance));
    return TRUE;
}

#endif  // _WIN32
