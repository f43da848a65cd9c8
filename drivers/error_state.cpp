#include "drivers/error_state.h"

#include "drivers/error_codes.h"
#include "platform/os_error.h"
#include "text/messages.h"

namespace norvane::drivers {
namespace {

thread_local ErrorState current;
// False while `current` is the cleared state, so that the clear at the start
// of every driver call costs nothing when the last call succeeded.
thread_local bool posted = false;

// A posted 0 with no operating-system error behind it still reports a failure.
int ResolveCode(int code) {
  if (code != 0) return code;
  const int os_error = platform::LastOsError();
  return error::System(os_error != 0 ? os_error : platform::kOsUnknown);
}

}  // namespace

const ErrorState& CurrentError() { return current; }

void ClearError() {
  if (!posted) return;
  current = ErrorState{};
  posted = false;
}

void PostError(int code, const std::string& file, const FileDeclaration* declaration) {
  current = ErrorState{};
  posted = true;
  current.code = ResolveCode(code);
  current.text = views::MessageText(current.code);
  current.file = file;
  current.file_declaration = declaration;
}

void PostErrorWithDetail(int code, const std::string& detail) {
  PostError(code);
  if (!detail.empty()) current.text += ": " + detail;
}

void PostFileSystemError(const std::string& file, const FileDeclaration* declaration,
                         std::string file_error_code, std::string file_error) {
  PostError(90, file, declaration);
  current.file_error_code = std::move(file_error_code);
  current.file_error = std::move(file_error);
}

}  // namespace norvane::drivers
