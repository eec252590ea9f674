// The error question on Windows: a task-modal message box with the stop icon
// and the buttons Retry and Cancel, after the error beep.
#include "platform/message_box.hpp"

#ifdef _WIN32

namespace avl::platform {

bool ask_retry_with(MessageBoxFunc box, const char* caption, const char* message) noexcept {
    constexpr UINT kStyle = MB_RETRYCANCEL | MB_ICONHAND | MB_TASKMODAL;
    static_assert(kStyle == 8213, "the box's style is part of the interface");
    MessageBeep(MB_ICONHAND);
    // Cancel, 0 when the box cannot be made, and the -1 of a box without a
    // desktop are all anything but IDRETRY.
    return box(nullptr, message, caption, kStyle) == IDRETRY;
}

bool ask_retry(const char* caption, const char* message) noexcept {
    return ask_retry_with(MessageBoxA, caption, message);
}

}  // namespace avl::platform

#endif  // _WIN32
