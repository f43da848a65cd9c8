#pragma once
// Program file names are written the way the application's data and settings
// expect: backslashes or slashes between directories, a leading ".\", and for
// store files an optional table part after "\!". This is the one place where
// they become POSIX paths.

#include <string>
#include <string_view>

namespace norvane::platform {

// "DATA\PEOPLE.KBF" -> "DATA/PEOPLE.KBF"; ".\x" -> "./x"; a drive prefix such
// as "C:" is dropped. The table part must have been split off first
// (store/store_names.h).
std::string ToPosixPath(std::string_view name);

// Replaces the extension of the last path element (or appends one): ("x/prog", ".ENV").
std::string ReplaceExtension(std::string_view path, std::string_view extension);
// True when the last path element has an extension; a trailing dot ("PEOPLE.")
// counts as an empty one, so that no default extension is added to it.
bool HasExtension(std::string_view path);

}  // namespace norvane::platform
