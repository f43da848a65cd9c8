#pragma once
// The program's command line:
//   norvane                 works in the current directory: it finds its
//                           data file (PEOPLE.KBF) there and leaves its error
//                           log there
//   norvane --data-folder   works in the user's data folder instead,
//                           $XDG_DATA_HOME/norvane (by default
//                           ~/.local/share/norvane), created when missing;
//                           the desktop entry starts the program this way
//   norvane --help          prints this usage

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace norvane::app {

inline constexpr int kExitUsage = 2;  // a wrong command line, or no data folder to work in

struct StartDecision {
  // Set when the program is not to run: 0 after the usage was asked for,
  // kExitUsage with the reason written to the errors stream.
  std::optional<int> exit_code;
  // A reason not to run that must also be shown in a window, because the
  // desktop starts the program without a terminal; empty when none.
  std::string window_text;
};

// Carries out the command line (the arguments after the program's name)
// before the program starts.
StartDecision ApplyCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                               std::ostream& errors);

}  // namespace norvane::app
