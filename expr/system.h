#pragma once
// The operating-system services that expressions reach: settings-file
// entries (GETINI) and path names (PATH, SHORTPATH, LONGPATH).

#include <string>
#include <string_view>

namespace norvane::views {

// The value of `entry` in `section` of the settings file `file`, or
// `fallback` when the file, the section or the entry is absent. Expression
// texts come from users, so `file` must be a plain file name (no directory
// part, no drive): it is looked up in the current directory, where the
// program's own settings live. An empty `file` names the system's own
// settings file, which this platform does not have.
std::string SettingsValue(std::string_view section, std::string_view entry,
                          std::string_view fallback, std::string_view file);

// The full path of `path` (the current directory when empty). This platform
// has no separate short (8.3) form: both give the full path.
std::string ShortPath(std::string_view path);
std::string LongPath(std::string_view path);

}  // namespace norvane::views
