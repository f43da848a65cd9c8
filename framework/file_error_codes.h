#pragma once
// The drivers' error codes (ERRORCODE) that the file, relation and view
// managers act on, and the one helper for the texts they store.

#include <string>
#include <string_view>

namespace norvane::framework {

namespace driver_error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kAccessDenied = 5;
inline constexpr int kRecordNotAvailable = 33;
inline constexpr int kDuplicateKey = 40;
inline constexpr int kRecordHeld = 43;
inline constexpr int kKeysMustBeRebuilt = 46;
inline constexpr int kFileAlreadyOpen = 52;
inline constexpr int kUnsupported = 80;
inline constexpr int kChangedElsewhere = 89;
}  // namespace driver_error

// A text without its trailing blanks, as dynamic texts are stored.
inline std::string TrimmedRight(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

}  // namespace norvane::framework
