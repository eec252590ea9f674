// The default error handler, the texts of the two codes for handlers of the
// caller's own, and the filler for callback slots that must never be reached.
//
// Nothing here keeps state between calls: every call formats into its own
// buffers, and the texts go back to the caller as fresh heap blocks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "avlpath/error.h"
#include "core/handle.hpp"
#include "diag/report.hpp"
#include "platform/message_box.hpp"
#include "platform/runtime.hpp"

namespace {

// A copy of the first `length` characters of text on the heap, zero-terminated,
// for the caller to release with free(); null when no memory is left.  Made
// with malloc rather than strdup so that it comes from the same allocator the
// rest of the library uses.
char* heap_copy(const char* text, int length) noexcept {
    if (length < 0) return nullptr;
    const auto size = static_cast<std::size_t>(length) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

// The current local time in ctime's form: 24 characters and a newline.
void now_text(char (&when)[32]) noexcept {
    const std::time_t now = std::time(nullptr);
    if (!avl::platform::ctime_text(now, when)) std::snprintf(when, sizeof when, "(time unknown)\n");
}

}  // namespace

void avl::default_report(std::int32_t function_code, std::int32_t error_code, AskRetry ask) noexcept {
    char when[32];
    now_text(when);
    char caption[64];
    std::snprintf(caption, sizeof caption, "AVL-Error at Runtime %s", when);
    char message[160];
    std::snprintf(message, sizeof message, "Error %d\ndecteted in Function %d\nWorking Mode: %s\n",
                  static_cast<int>(error_code), static_cast<int>(function_code), avl::kWorkingMode);
    if (!ask(caption, message)) std::exit(1);
}

extern "C" {

AVL_API void AVL_CALL Gen_SysError(std::int32_t function_code, std::int32_t error_code) {
    avl::default_report(function_code, error_code, avl::platform::ask_retry);
}

AVL_API char* AVL_CALL Error_GetErrorText(std::int32_t error_code) {
    // Codes past the last one the library knows print as 0.
    const int shown = error_code >= 94 ? 0 : static_cast<int>(error_code);
    char text[32];
    const int length = std::snprintf(text, sizeof text, "Error Code (%3.3d)", shown);
    return heap_copy(text, length);
}

AVL_API char* AVL_CALL Error_GetFuncText(std::int32_t function_code) {
    const int shown = function_code >= 176 ? 0 : static_cast<int>(function_code);
    char text[32];
    const int length = std::snprintf(text, sizeof text, "Function Code (%3.3d)", shown);
    return heap_copy(text, length);
}

AVL_API void* AVL_CALL AVL_VirtualNull(void) {
    // There is no handle here, so the default handler is called directly.
    Gen_SysError(static_cast<std::int32_t>(avl::FuncCode::VirtualNull),
                 static_cast<std::int32_t>(avl::ErrCode::VirtualNull));
    // Retry cannot mean going on: the slot has no result to give back.
    std::abort();
}

}  // extern "C"
