#pragma once
// The international settings the runtime reads at start-up, by their key
// names ("iTime", "iTLzero", "sTime", "s1159", "s2359", "sShortDate",
// "sLongDate"). On Linux they come from the POSIX locale (LC_TIME) where it
// has an equivalent; a key it cannot answer reads as absent, and the caller
// applies its own default.

#include <optional>
#include <string>
#include <string_view>

namespace norvane::platform {

std::optional<std::string> IntlSetting(std::string_view key);

}  // namespace norvane::platform
