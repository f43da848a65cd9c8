#pragma once
// Where the error manager's log lines go: the ErrorLog interface and the
// standard log over the text file "APXError.Log" in the current directory.

#include <string_view>

#include "framework/line_file.h"

namespace norvane::framework {

// Each operation answers 0 on success and access denied
// (drivers::error::kAccessDenied) on failure.
class ErrorLog {
 public:
  virtual ~ErrorLog() = default;
  virtual int close(bool force) = 0;
  virtual int open(bool force) = 0;
  virtual int take(std::string_view text) = 0;
};

inline constexpr const char* kErrorLogName = "APXError.Log";

// Opens are counted: the file is opened by the first open and closed by the
// matching last close (or at once with force).
class StandardErrorLog final : public ErrorLog {
 public:
  ~StandardErrorLog() override;
  int close(bool force) override;
  int open(bool force) override;
  int take(std::string_view text) override;

  long USAGE = 0;  // opens not yet matched by a close

 private:
  LineFile file_;
};

}  // namespace norvane::framework
