#include "platform/intl.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "platform/charset.h"
#include "platform/intl_formats.h"

namespace norvane::platform {
namespace {

// The locale name that governs LC_TIME, resolved from the environment the
// way setlocale(LC_TIME, "") resolves it.
std::string TimeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

bool IsPortableLocale(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// Texts of the locale in the ANSI code page. UTF-8 and the Latin code pages
// are converted; in any other code set only ASCII is kept.
std::string ToAnsi(const char* text, std::string_view codeset) {
  if (codeset == "UTF-8") return Utf8ToAnsi(text);
  bool latin = codeset.rfind("ISO-8859-1", 0) == 0 || codeset == "CP1252";
  std::string result(text);
  if (!latin) {
    for (char& c : result) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
  }
  return result;
}

class TimeLocale {
 public:
  explicit TimeLocale(const std::string& name)
      : locale_(newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0))) {}
  ~TimeLocale() {
    if (locale_) freelocale(locale_);
  }
  TimeLocale(const TimeLocale&) = delete;
  TimeLocale& operator=(const TimeLocale&) = delete;

  bool valid() const { return locale_ != static_cast<locale_t>(0); }

  PosixTimeFormats Formats() const {
    std::string codeset = nl_langinfo_l(CODESET, locale_);
    return {Item(D_FMT), Item(D_T_FMT), Item(T_FMT), Item(T_FMT_AMPM),
            ToAnsi(nl_langinfo_l(AM_STR, locale_), codeset),
            ToAnsi(nl_langinfo_l(PM_STR, locale_), codeset)};
  }

 private:
  std::string Item(nl_item item) const { return nl_langinfo_l(item, locale_); }
  locale_t locale_;
};

}  // namespace

std::optional<std::string> IntlSetting(std::string_view key) {
  std::string name = TimeLocaleName();
  if (IsPortableLocale(name)) return std::nullopt;
  TimeLocale locale(name);
  if (!locale.valid()) return std::nullopt;
  return IntlSettingFromFormats(locale.Formats(), key);
}

}  // namespace norvane::platform
