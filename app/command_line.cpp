/*
 * Turns the command line into a decision whether the program starts, first moving the process to
 * the data folder when asked. An unset exit_code means go on; otherwise it holds the code to end
 * with, and the text has gone to one of the two streams.
 */
#include "app/command_line.h"

#include <filesystem>
#include <system_error>

#include "platform/user_folders.h"

namespace norvane::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: norvane [--data-folder]\n"
    "  --data-folder  work in the data folder, $XDG_DATA_HOME/norvane\n"
    "                 (by default ~/.local/share/norvane), instead of the\n"
    "                 current directory\n";

// Makes the data folder when it is missing and works in it from now on;
// answers why it cannot, empty when it can.
std::string EnterDataFolder() {
  fs::path folder = platform::UserDataFolder();
  std::error_code error;
  // An existing folder is no error here. One error object serves both steps: the change of
  // directory is tried only after this one succeeds, and the message carries the error of
  // whichever failed.
  fs::create_directories(folder, error);
  if (!error) fs::current_path(folder, error);
  if (!error) return {};
  return "Cannot work in the data folder " + folder.string() + ": " + error.message() + ".";
}

}  // namespace

StartDecision ApplyCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                               std::ostream& errors) {
  if (arguments.empty()) return {};
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kUsage;
    return {.exit_code = 0, .window_text = {}};
  }
  if (arguments.size() == 1 && arguments[0] == "--data-folder") {
    std::string failure = EnterDataFolder();
    if (failure.empty()) return {};
    errors << "norvane: " << failure << "\n";
    return {.exit_code = kExitUsage, .window_text = failure};
  }
  errors << "norvane: unknown argument " << arguments[0] << "\n" << kUsage;
  return {.exit_code = kExitUsage, .window_text = {}};
}

}  // namespace norvane::app
