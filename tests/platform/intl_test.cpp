/*
 * Checks how date and time settings are derived from POSIX time formats. IntlSetting takes the
 * locale from the environment, so its tests set LC_ALL for their own duration, while
 * IntlSettingFromFormats is handed the formats and needs no installed locale. In both, an empty
 * optional means that there is no answer.
 */
#include "platform/intl.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/intl_formats.h"

namespace norvane::platform {
namespace {

// LocaleCase::expected is matched to these keys by position, so a change of order or number here
// must be made in the table too.
constexpr const char* kKeys[] = {"iTime", "iTLzero", "sTime", "s1159", "s2359", "sShortDate", "sLongDate"};

// Sets LC_ALL for one test and restores it afterwards.
class ScopedLcAll {
 public:
  // Copies the old value before setenv, which may invalidate the pointer from getenv.
  explicit ScopedLcAll(const char* value) {
    const char* old = std::getenv("LC_ALL");
    if (old) saved_ = old;
    setenv("LC_ALL", value, 1);
  }
  ~ScopedLcAll() {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

 private:
  // Empty when LC_ALL was not set at all, which is restored by unsetting it; a variable set to ""
  // is put back as "".
  std::optional<std::string> saved_;
};

TEST(IntlTest, PortableLocalesAnswerNothing) {
  for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
    ScopedLcAll scoped(locale);
    for (const char* key : kKeys) EXPECT_EQ(IntlSetting(key), std::nullopt) << locale << " " << key;
  }
}

TEST(IntlTest, UnknownKeysAndMissingLocalesAnswerNothing) {
  ScopedLcAll scoped("xx_NOWHERE.UTF-8");
  EXPECT_EQ(IntlSetting("sShortDate"), std::nullopt);
  // The date format is usable, so the missing answer is due to the key alone.
  EXPECT_EQ(IntlSettingFromFormats({"%d.%m.%Y", "", "", "", "", ""}, "iCountry"), std::nullopt);
}

// newlocale yields a null handle for a locale the system lacks, and it leaves the process's own
// locale alone.
bool LocaleInstalled(const char* name) {
  locale_t locale = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
  if (locale) freelocale(locale);
  return locale != static_cast<locale_t>(0);
}

TEST(IntlTest, ReadsTheTimeLocaleOfTheEnvironment) {
  if (!LocaleInstalled("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  ScopedLcAll scoped("de_DE.UTF-8");
  EXPECT_EQ(IntlSetting("iTime"), "1");
  EXPECT_EQ(IntlSetting("sTime"), ":");
  EXPECT_EQ(IntlSetting("sShortDate"), "dd.MM.yyyy");
  EXPECT_EQ(IntlSetting("s1159"), std::nullopt);  // a 24-hour locale has no AM text
}

struct LocaleCase {
  const char* description;
  PosixTimeFormats formats;
  const char* expected[7];  // in the order of kKeys; nullptr = no answer
};

// The long date is the date part of the second format: "%a %d %b %Y %r %Z" loses its time and zone
// and becomes day, month and year fields with the literal text in quotes. Composite fields are
// expanded first, so "%r" leads to "%I:%M:%S %p" and hence to a padded 12-hour clock.
TEST(IntlTest, FormatsMapToSettings) {
  const LocaleCase cases[] = {
      {"American",
       {"%m/%d/%Y", "%a %d %b %Y %r %Z", "%r", "%I:%M:%S %p", "AM", "PM"},
       {"0", "1", ":", "AM", "PM", "MM/dd/yyyy", "ddd' 'dd' 'MMM' 'yyyy"}},
      {"German",
       {"%d.%m.%Y", "%a %d %b %Y %T %Z", "%T", "", "", ""},
       {"1", "1", ":", nullptr, nullptr, "dd.MM.yyyy", "ddd' 'dd' 'MMM' 'yyyy"}},
      {"ISO dates, unpadded 24-hour clock",
       {"%F", "%A, %-d. %B %Y, %k.%M", "%k.%M", "", "", ""},
       {"1", "0", ".", nullptr, nullptr, "yyyy-MM-dd", "dddd', 'd'. 'MMMM' 'yyyy"}},
      {"blank-filled 12-hour clock and literal letters",
       {"%e de %m de %y", "%x", "%l h %M", "", "a.m.", "p.m."},
       {"0", "0", nullptr, "a.m.", "p.m.", "d' de 'MM' de 'yy", "d' de 'MM' de 'yy"}},
      {"formats the application cannot express",
       {"%d/%m/%C", "%H:%M", "%M:%S", "", "", ""},
       {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
  };
  for (const LocaleCase& c : cases) {
    for (int k = 0; k < 7; ++k) {
      std::optional<std::string> expected;
      // A null entry is skipped, leaving the optional empty; a string must not be built from a
      // null pointer.
      if (c.expected[k]) expected = c.expected[k];
      EXPECT_EQ(IntlSettingFromFormats(c.formats, kKeys[k]), expected) << c.description << ": " << kKeys[k];
    }
  }
}

}  // namespace
}  // namespace norvane::platform
