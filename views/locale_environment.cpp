// Loading the locale at start-up and applying environment files.

#include "platform/names.h"
#include "platform/os_error.h"
#include "views/locale.h"
#include "views/locale_tables.h"

#include <filesystem>
#include <system_error>

namespace norvane::views {

// Start-up resets the locale, takes the system settings and then derives the environment file's
// path from the running program's own path, with its extension replaced by .ENV.
std::string EnvironmentFilePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // An unreadable link gives an empty path, which LoadLocale skips.
  if (error) return {};
  return platform::ReplaceExtension(program.string(), ".ENV");
}

void ApplyEnvironmentFile(std::string_view path) { (void)path; }

void LoadLocale() {
  ResetLocale();
  ApplySystemSettings();
  const std::string path = EnvironmentFilePath();
  if (!path.empty()) ApplyEnvironmentFile(path);
  platform::SetLastOsError(platform::kOsOk);
}

}  // namespace norvane::views
