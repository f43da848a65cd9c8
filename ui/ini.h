#pragma once
// The settings-file store: INI text files of [sections] and entry=value
// lines, read and written one entry at a time. Section and entry names are
// matched without regard to letter case; texts are kept as the program's
// single-byte characters.
//
// A file name without a directory ("norvane.INI") lives in the user's
// configuration folder (platform/user_folders.h: $XDG_CONFIG_HOME/norvane,
// by default ~/.config/norvane), created when missing. A name with a directory is a
// program file name (backslashes allowed) taken as it stands.

#include <string>
#include <string_view>

namespace norvane::ui {

std::string IniPath(std::string_view file);

// The entry's value, or `default_value` when the file, section or entry is missing.
std::string GetIniEntry(std::string_view section, std::string_view entry, std::string_view default_value,
                        std::string_view file);
// Writes the entry, adding the section and the entry when they are missing;
// answers false when the file cannot be written.
bool PutIniEntry(std::string_view section, std::string_view entry, std::string_view value,
                 std::string_view file);

}  // namespace norvane::ui
