/*
 * Compares a text with a pattern as equal strings, by wildcards, by regular expression or by
 * sound. MatchText trims both sides, splits the mode into a kind and a case flag, and hands over
 * to the matcher for that kind. The functions keep no state between calls.
 */
#include "expr/match.h"
#include "platform/text_rules.h"

#include "expr/convert.h"
#include "expr/regex.h"
#include "text/locale.h"

namespace norvane::views {

namespace {

bool SameCharacter(char a, char b, bool ignore_case) {
  if (a == b) return true;
  return ignore_case && ToUpper(static_cast<unsigned char>(a)) == ToUpper(static_cast<unsigned char>(b));
}

char SoundDigit(unsigned char upper) {
  switch (upper) {
    case 'B': case 'F': case 'P': case 'V': return '1';
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return '2';
    case 'D': case 'T': return '3';
    case 'L': return '4';
    case 'M': case 'N': return '5';
    case 'R': return '6';
    default: return 0;
  }
}

bool EqualTexts(std::string_view a, std::string_view b, bool ignore_case) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameCharacter(a[i], b[i], ignore_case)) return false;
  }
  return true;
}

}  // namespace

bool WildcardMatch(std::string_view text, std::string_view pattern, bool ignore_case) {
  std::size_t t = 0, p = 0;
  std::size_t star = std::string_view::npos;  // pattern position after the last '*'
  std::size_t star_text = 0;                  // text position that '*' has reached
  while (t < text.size()) {
    // Tested before the literal comparison, so that a '*' in the text cannot use up the wildcard
    // as an ordinary character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = ++p;
      star_text = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameCharacter(pattern[p], text[t], ignore_case))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Retrying from the last '*' is enough, since it can absorb whatever an earlier one might.
      // With abcbd and a*bd, the first b matches but d meets c, so the '*' takes more characters
      // until bd fits.
      p = star;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string SoundCode(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !IsLetter(static_cast<unsigned char>(text[i]))) ++i;
  if (i == text.size()) return "!000";
  const unsigned char first = ToUpper(static_cast<unsigned char>(text[i]));
  const char first_digit = SoundDigit(first);
  std::string code(1, static_cast<char>(first));
  for (++i; i < text.size() && code.size() < 4; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!IsLetter(c)) continue;
    const char digit = SoundDigit(ToUpper(c));
    // The comparison is with the first letter's digit, not the previous one: Robert drops its last
    // r and gives R130, while Tell keeps both l and gives T440.
    if (digit != 0 && digit != first_digit) code += digit;
  }
  code.resize(4, '0');
  return code;
}

std::int32_t MatchText(std::string_view text, std::string_view pattern, std::int32_t mode) {
  text = platform::TrimRight(text);
  pattern = platform::TrimRight(pattern);
  const bool ignore_case = (mode & kMatchNoCase) != 0;
  // The low four bits select the kind, so 17 is a wildcard match without regard to case. Sound
  // codes are upper-cased anyway, so the flag does not affect them.
  switch (mode & 0x0F) {
    case kMatchEqual: return EqualTexts(text, pattern, ignore_case);
    case kMatchWildcard: return WildcardMatch(text, pattern, ignore_case);
    case kMatchRegex: return RegexPosition(text, pattern, ignore_case) > 0;
    case kMatchSoundex: return SoundCode(text) == SoundCode(pattern);
    default: return 0;
  }
}

}  // namespace norvane::views
