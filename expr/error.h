#pragma once
// Errors raised by the expression evaluator: 800 "Invalid expression for
// EVALUATE", 801 "No BIND on variable (name)", 802 "Mismatched
// PUSHSCOPE/POPSCOPE".
//
// The evaluator keeps the last error per thread. The runtime that owns the
// program's error state (ERRORCODE and its text) installs a sink so that
// every raise and every clear reaches that state as well.

#include <string>
#include <string_view>

namespace norvane::views {

inline constexpr int kInvalidExpressionError = 800;
inline constexpr int kNoBindError = 801;
inline constexpr int kMismatchedScopeError = 802;

struct ExprError {
  int code = 0;  // 0: no error
  std::string text;
};

// The last error raised on this thread since the last clear.
const ExprError& LastExprError();
// Clears this thread's error (and the runtime's, through the sink).
void ClearExprError();
// Raises `code` with its message text, followed by " (detail)" when a detail is given.
void RaiseExprError(int code, std::string_view detail = {});

// Receives (code, text) for every raise and (0, "") for every clear.
using ExprErrorSink = void (*)(int code, std::string_view text);
void SetExprErrorSink(ExprErrorSink sink);

}  // namespace norvane::views
