/*
 * Appends lines to a text file through platform::File and hands its error codes on to the caller.
 */
#include "framework/line_file.h"

namespace norvane::framework {

int LineFile::Open(const std::string& name, unsigned share_mode) {
  std::unique_ptr<platform::File> file;
  int error = platform::File::Open(name, platform::kAccessReadWrite | share_mode, platform::Create::kIfMissing, file);
  if (error == 0) file_ = std::move(file);
  return error;
}

int LineFile::Close() {
  if (!file_) return 0;
  int error = file_->Flush();
  file_.reset();
  return error;
}

int LineFile::Append(std::string_view text) {
  if (!file_) return 6;  // invalid handle
  std::string line(text.substr(0, kMaxLength));
  line += '\n';
  std::uint64_t end = 0;
  // The size is asked again for each line, so that it lands behind lines added meanwhile by other
  // users of the file.
  if (int error = file_->Size(end)) return error;
  return file_->Write(end, line.data(), line.size());
}

}  // namespace norvane::framework
