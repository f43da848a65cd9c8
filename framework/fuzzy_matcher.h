#pragma once
// The fuzzy matcher's settings. The program keeps one with its options for
// the whole run; no procedure matches texts with it.

#include <cstdint>

namespace norvane::framework {

class FuzzyMatcher {
 public:
  enum class Option { kNoCase, kWordOnly };

  void init() { NOCASE = WORDONLY = 0; }
  void kill() { init(); }
  void set_option(Option option, std::uint8_t value) { (option == Option::kNoCase ? NOCASE : WORDONLY) = value; }

  std::uint8_t NOCASE = 0;    // compare without regard to letter case
  std::uint8_t WORDONLY = 0;  // match whole words only
};

}  // namespace norvane::framework
