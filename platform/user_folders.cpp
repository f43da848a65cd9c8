/*
 * Builds the folder paths from the environment afresh at each call; nothing is cached or created
 * on disk.
 */
#include "platform/user_folders.h"

#include <cstdlib>
#include <filesystem>

namespace norvane::platform {
namespace {

constexpr const char* kProgramFolder = "norvane";

// $variable/norvane, or $HOME/fallback/norvane.
std::string ProgramFolder(const char* variable, const char* fallback) {
  const char* base = std::getenv(variable);
  if (base && base[0] == '/') return (std::filesystem::path(base) / kProgramFolder).string();
  const char* home = std::getenv("HOME");
  // With HOME unset or empty the path starts at the current directory, as in ./.config/norvane.
  return (std::filesystem::path(home && *home ? home : ".") / fallback / kProgramFolder).string();
}

}  // namespace

std::string UserConfigFolder() { return ProgramFolder("XDG_CONFIG_HOME", ".config"); }
std::string UserDataFolder() { return ProgramFolder("XDG_DATA_HOME", ".local/share"); }

}  // namespace norvane::platform
