#pragma once
// How keel reports a failure: an exception whose message names the file and
// the store's error code and text. The command's main loop prints it and
// ends with the exit status for errors.

#include <iosfwd>
#include <stdexcept>
#include <string>

namespace norvane::keel {

// Exit statuses of every command.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFaults = 1;  // check found faults
inline constexpr int kExitError = 2;   // usage errors and every other failure

class KeelError : public std::runtime_error {
 public:
  explicit KeelError(const std::string& message) : std::runtime_error(message) {}
};

// A failure the store reported with one of its error codes.
class StoreError : public KeelError {
 public:
  StoreError(const std::string& message, int code) : KeelError(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// A command line the command does not accept; the usage text follows the message.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// Flushes `out`; throws KeelError with the system's reason when what was
// written to it has not all reached its file (a full disk, /dev/full).
void RequireWritten(std::ostream& out);

// "FILE: error CODE (TEXT)".
std::string StoreErrorText(const std::string& file, int code);
// The store's error `code` on `file`.
[[noreturn]] void FailWithStoreError(const std::string& file, int code);
// "FILE: error CODE (TEXT)" for the error the last file statement posted,
// with the driver's own code and text for a file system error (90).
std::string PostedErrorText(const std::string& file);
// The same, thrown.
[[noreturn]] void FailWithPostedError(const std::string& file);
// A broken structure met while reading `file` directly.
[[noreturn]] void FailWithCorruption(const std::string& file, int internal_number);

}  // namespace norvane::keel
