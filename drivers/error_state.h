#pragma once
// The current thread's error state that every file statement sets: the error
// code and its text (ERRORCODE, ERROR), the file in error (ERRORFILE), and for
// error 90 the driver's own code and text (FILEERRORCODE, FILEERROR).
// Callers test the code after each statement; the driver entry resets it at
// the start of every call.

#include <string>

namespace norvane::drivers {

struct FileDeclaration;

struct ErrorState {
  int code = 0;                    // ERRORCODE
  std::string text;                // ERROR, looked up when the code was posted
  std::string file;                // ERRORFILE: the name of the file in error
  const FileDeclaration* file_declaration = nullptr;
  std::string file_error_code;     // FILEERRORCODE (decimal text)
  std::string file_error;          // FILEERROR
};

// This thread's error state.
const ErrorState& CurrentError();
void ClearError();

// Posts `code` for `file` (may be empty). A code 0 stands for the operating
// system's last error and becomes 300 plus that number.
void PostError(int code, const std::string& file = {},
               const FileDeclaration* declaration = nullptr);
// Posts `code` with its text followed by `detail` (a system's own words).
void PostErrorWithDetail(int code, const std::string& detail);
// Posts error 90 with the driver's own code and text.
void PostFileSystemError(const std::string& file, const FileDeclaration* declaration,
                         std::string file_error_code, std::string file_error);

}  // namespace norvane::drivers
