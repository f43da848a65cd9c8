#pragma once
// The mapping behind IntlSetting: from the date and time formats of a POSIX
// locale (strftime conversions, as nl_langinfo gives them) to the "intl"
// keys in the application's own format syntax ("MM/dd/yy", "hh:mm").

#include <optional>
#include <string>
#include <string_view>

namespace norvane::platform {

struct PosixTimeFormats {
  std::string date;       // D_FMT, e.g. "%m/%d/%y"
  std::string date_time;  // D_T_FMT, e.g. "%a %d %b %Y %r %Z"
  std::string time;       // T_FMT, e.g. "%H:%M:%S"
  std::string time_ampm;  // T_FMT_AMPM, e.g. "%I:%M:%S %p"
  std::string am, pm;     // AM_STR, PM_STR, already in the ANSI code page
};

// The value of `key` as the formats answer it; nullopt when they cannot.
std::optional<std::string> IntlSettingFromFormats(const PosixTimeFormats& formats,
                                                  std::string_view key);

}  // namespace norvane::platform
