/*
 * Retries an open that is refused while another program holds the file, and turns a final refusal
 * into an error that tells a directory, a missing permission and a file in use apart.
 */
#include "tools/keel/file_opening.h"

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "drivers/error_codes.h"
#include "platform/file.h"
#include "platform/names.h"
#include "tools/keel/keel_error.h"

namespace norvane::keel {

int OpenWaiting(std::chrono::milliseconds wait, const std::function<int()>& open,
                std::chrono::milliseconds& waited) {
  constexpr std::chrono::milliseconds kRetryPause{100};
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const int error = open();
    waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The limit is tested after a try, so a `wait` of 0 still opens once, and the last try can
    // start after `wait` has passed.
    if (error != drivers::error::kAccessDenied || waited >= wait) return error;
    std::this_thread::sleep_for(kRetryPause);
  }
}

void FailAccessDenied(const std::string& file, unsigned mode, std::chrono::milliseconds waited) {
  const int error = drivers::error::kAccessDenied;
  const std::string path = platform::ToPosixPath(file);
  // Ruled out first, since the permission test below can succeed on a directory.
  if (std::filesystem::is_directory(path))
    throw StoreError(file + ": is a directory, not a store file", error);
  const bool writes = (mode & platform::kAccessMask) != platform::kAccessRead;
  if (::access(path.c_str(), writes ? R_OK | W_OK : R_OK) != 0)
    throw StoreError(file + ": you may not " + (writes ? "write" : "read") + " this file", error);
  std::string message = file + ": another program has the file open";
  // Rounded to the nearest second: 2600 ms gives (2600 + 500) / 1000 = 3.
  if (waited.count() > 0)
    message += "; waited " + std::to_string((waited.count() + 500) / 1000) +
               " s for it to close the file, which this command needs alone";
  throw StoreError(message, error);
}

}  // namespace norvane::keel
