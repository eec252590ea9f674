// The one question the default error handler asks the user.
#pragma once

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX  // libstdc++ defines it for mingw
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace avl::platform {

// Shows caption and message with the error beep and asks Retry or Cancel.
// Returns true only when the user chose Retry; false for Cancel and when
// there is nobody to ask.  Blocks until answered.
bool ask_retry(const char* caption, const char* message) noexcept;

#ifdef _WIN32
// ask_retry through box in place of MessageBoxA, so that tests can answer:
// a box without a desktop cannot be answered Retry.
using MessageBoxFunc = decltype(&MessageBoxA);
bool ask_retry_with(MessageBoxFunc box, const char* caption, const char* message) noexcept;
#endif

}  // namespace avl::platform
