// The one question the default error handler asks the user.
#pragma once

namespace avl::platform {

// Shows caption and message with the error beep and asks Retry or Cancel.
// Returns true only when the user chose Retry; false for Cancel and when
// there is nobody to ask.  Blocks until answered.
bool ask_retry(const char* caption, const char* message) noexcept;

}  // namespace avl::platform
