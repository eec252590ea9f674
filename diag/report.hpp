// Reports of damaged states: which step found it (function code) and what it
// found (error code).  Both numbers are part of the interface, since a
// caller's own handler may act on them.
#pragma once

#include <cstdint>

#include "avlpath/tree.h"

namespace avl {

enum class FuncCode : std::int32_t {
    MinDeepth = 5,
    VirtualNull = 12,
    WalkPredPreorder = 96,
    WalkPredPostorder = 98,
    WalkSucc = 99,  // both forward pre-order and post-order steps
    SplitPath = 111,
    DelLessPath = 112,
    DelGreaterPath = 113,
    JoinPath = 116,
};

enum class ErrCode : std::int32_t {
    VirtualNull = 5,      // a callback slot holding AVL_VirtualNull was called
    BadBalance = 20,      // a balance outside -1..+1
    OutsidePath = 24,     // a walk step outside the recorded path
    NoDirection = 32,     // a path entry with Direction 0 where a side is needed
};

// The default handler, asking through ask: Gen_SysError asks the platform's
// question (platform::ask_retry); tests answer through one of their own.
// Returns on Retry; anything else ends the process with exit status 1.
using AskRetry = bool (*)(const char* caption, const char* message) noexcept;
void default_report(std::int32_t function_code, std::int32_t error_code, AskRetry ask) noexcept;

// One call of the handle's handler; its result is never read.
inline void report(const AVL_Handle* h, FuncCode f, ErrCode e) noexcept {
    h->Error(static_cast<std::int32_t>(f), static_cast<std::int32_t>(e));
}

}  // namespace avl
