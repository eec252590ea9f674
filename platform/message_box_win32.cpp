// The error question on Windows: a task-modal message box with the stop icon
// and the buttons Retry and Cancel, after the error beep.
#include "platform/message_box.hpp"

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

namespace avl::platform {

bool ask_retry(const char* caption, const char* message) noexcept {
    constexpr UINT kStyle = MB_RETRYCANCEL | MB_ICONHAND | MB_TASKMODAL;
    static_assert(kStyle == 8213, "the box's style is part of the interface");
    MessageBeep(MB_ICONHAND);
    // Cancel, or 0 when the box cannot be shown, is anything but IDRETRY.
    return MessageBoxA(nullptr, message, caption, kStyle) == IDRETRY;
}

}  // namespace avl::platform

#endif  // _WIN32
