#pragma once
// The program's own folders in the user's home, by the XDG base directory
// rules: a variable that is unset, empty or not an absolute path gives way
// to its default under $HOME.

#include <string>

namespace norvane::platform {

// Settings: $XDG_CONFIG_HOME/norvane, by default ~/.config/norvane.
std::string UserConfigFolder();
// Data files when the program is started from the desktop:
// $XDG_DATA_HOME/norvane, by default ~/.local/share/norvane.
std::string UserDataFolder();

}  // namespace norvane::platform
