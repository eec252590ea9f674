// The default handler behind Gen_SysError.  Operations report damaged
// states through the handle's handler with the core's FuncCode and ErrCode.
#pragma once

#include <cstdint>

#include "avlpath/core/tree.hpp"
#include "avlpath/tree.h"
#include "core/links.hpp"

namespace avl {

// The default handler, asking through ask: Gen_SysError asks the platform's
// question (platform::ask_retry); tests answer through one of their own.
// Returns on Retry; anything else ends the process with exit status 1.
using AskRetry = bool (*)(const char* caption, const char* message) noexcept;
void default_report(std::int32_t function_code, std::int32_t error_code, AskRetry ask) noexcept;

}  // namespace avl
