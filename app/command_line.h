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

// Carries out the command line (the arguments after the program's name)
// before the program starts. Answers the exit code when the program is not
// to run: 0 after the usage was asked for, kExitUsage with the reason
// written to `errors`; nullopt when it is to run.
std::optional<int> ApplyCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                    std::ostream& errors);

}  // namespace norvane::app
