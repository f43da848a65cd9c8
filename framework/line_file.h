#pragma once
// A plain text file written one line at a time, each line appended at the
// end of the file. Serves the error log.

#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace norvane::framework {

class LineFile {
 public:
  // Opens `name` for reading and writing with the given sharing bits,
  // creating it when missing. Answers the operating-system error, 0 on success.
  int Open(const std::string& name, unsigned share_mode);
  int Close();
  bool is_open() const { return file_ != nullptr; }
  // Appends the text (cut to `max_length` characters) and a line end.
  int Append(std::string_view text);

  static constexpr std::size_t kMaxLength = 1024;

 private:
  std::unique_ptr<platform::File> file_;
};

}  // namespace norvane::framework
