/*
 * Keeps the latest evaluator error per thread and passes each raise and clear on to one
 * process-wide sink, if set.
 */
#include "expr/error.h"

#include <atomic>

#include "text/messages.h"

namespace norvane::views {

namespace {

thread_local ExprError current_error;
std::atomic<ExprErrorSink> error_sink{nullptr};

}  // namespace

const ExprError& LastExprError() { return current_error; }

void ClearExprError() {
  current_error = ExprError();
  // Loaded once into a local, so a sink replaced by another thread cannot turn null between the
  // test and the call.
  if (const ExprErrorSink sink = error_sink.load()) sink(0, {});
}

void RaiseExprError(int code, std::string_view detail) {
  current_error.code = code;
  current_error.text = MessageText(code);
  if (!detail.empty()) {
    current_error.text += " (";
    current_error.text += detail;
    current_error.text += ')';
  }
  if (const ExprErrorSink sink = error_sink.load()) sink(code, current_error.text);
}

void SetExprErrorSink(ExprErrorSink sink) { error_sink.store(sink); }

}  // namespace norvane::views
