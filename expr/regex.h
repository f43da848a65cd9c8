#pragma once
// The regular expressions of STRPOS and MATCH mode 2.
//
// Dialect: ^ start of text, $ end of text, . any character, [...] a set
// (a-z ranges; a first ^ or ~ negates; ] or - first, or - last, are members),
// \ makes the next character literal, {...} groups (at most 9), | separates
// alternatives with the lowest precedence, *, + and ? repeat the atom before
// them (and may not follow one another); every other character, parentheses
// included, matches itself.
//
// Patterns compile to a small instruction program that is run as a
// breadth-first simulation, so matching time is linear in the text for a
// given pattern whatever the pattern: hostile patterns cannot make it hang.

#include <cstdint>
#include <memory>
#include <string_view>

namespace norvane::views {

class CompiledRegex {
 public:
  // Null when the pattern does not compile (unbalanced group, a repetition
  // with nothing before it or after another, more than 9 groups, bad range,
  // more than 4096 characters).
  static std::unique_ptr<CompiledRegex> Compile(std::string_view pattern, bool ignore_case);
  ~CompiledRegex();

  // 1-based position of the leftmost match, 0 when none.
  std::int32_t Search(std::string_view text) const;

  struct Program;

 private:
  explicit CompiledRegex(std::unique_ptr<Program> program);
  std::unique_ptr<Program> program_;
};

// STRPOS: the leftmost match of `pattern` in `text`; 0 when none or when the
// pattern does not compile. The last compiled pattern is kept per thread.
std::int32_t RegexPosition(std::string_view text, std::string_view pattern, bool ignore_case);

}  // namespace norvane::views
