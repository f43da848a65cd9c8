/*
 * Builds the messages for store failures and throws them. The text comes either from the message
 * table, for a code the caller gives, or from the error state of the last file statement, which
 * must be read before another statement runs.
 */
#include "tools/keel/keel_error.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "drivers/error_state.h"
#include "text/messages.h"

namespace norvane::keel {
namespace {

constexpr int kFileSystemError = 90;

std::string CodeAndText(int code, const std::string& text) {
  std::string out = "error " + std::to_string(code);
  if (!text.empty()) out += " (" + text + ")";
  return out;
}

}  // namespace

void RequireWritten(std::ostream& out) {
  // Cleared so that an older error is not given as the reason; if the flush sets none, the message
  // names no reason.
  errno = 0;
  if (out.flush()) return;
  // Copied at once, as building the message may change errno.
  const int reason = errno;
  throw KeelError(std::string("the output cannot be written") +
                  (reason != 0 ? std::string(" (") + std::strerror(reason) + ")" : std::string()));
}

std::string StoreErrorText(const std::string& file, int code) {
  return file + ": " + CodeAndText(code, views::MessageText(code));
}

void FailWithStoreError(const std::string& file, int code) {
  throw StoreError(StoreErrorText(file, code), code);
}

std::string PostedErrorText(const std::string& file) {
  const drivers::ErrorState& error = drivers::CurrentError();
  std::string message = file + ": " + CodeAndText(error.code, error.text);
  if (error.code == kFileSystemError && !error.file_error_code.empty())
    message += ", internal error " + error.file_error_code + " (" + error.file_error + ")";
  return message;
}

void FailWithPostedError(const std::string& file) {
  throw StoreError(PostedErrorText(file), drivers::CurrentError().code);
}

// The caller gives the internal number, since the fault was met by reading the file directly and
// not posted by a statement.
void FailWithCorruption(const std::string& file, int internal_number) {
  throw StoreError(StoreErrorText(file, kFileSystemError) + ", internal error " +
                       std::to_string(internal_number) + " (Possible data corruption in file)",
                   kFileSystemError);
}

}  // namespace norvane::keel
