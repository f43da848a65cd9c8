/*
 * Sorts the arguments into operands and options in one pass and compares the operand count only
 * afterwards, so an unknown option is reported before a wrong count. A repeated option keeps its
 * last value. ParseCount turns the text of an operand or option into a bounded number, and bad
 * input leaves either routine as a UsageError.
 */
#include "tools/keel/command_line.h"

#include <algorithm>
#include <charconv>

#include "tools/keel/keel_error.h"

namespace norvane::keel {
namespace {

bool Lists(const std::vector<std::string_view>& options, std::string_view option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

}  // namespace

CommandLine::CommandLine(const std::vector<std::string>& arguments, const CommandSyntax& syntax) {
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Only a leading "--" marks an option, so "-" and "-5" are operands.
    if (options_ended || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      operands_.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (Lists(syntax.flag_options, argument)) {
      options_[argument] = "";
    } else if (Lists(syntax.value_options, argument)) {
      if (i + 1 == arguments.size()) throw UsageError("option " + argument + " needs a value");
      // The value is taken unexamined: after "--key", even "--reverse" becomes the label.
      options_[argument] = arguments[++i];
    } else {
      throw UsageError("unknown option " + argument);
    }
  }
  if (operands_.size() != syntax.operands)
    throw UsageError("expected " + std::to_string(syntax.operands) + " operand" +
                     (syntax.operands == 1 ? "" : "s") + ", got " + std::to_string(operands_.size()));
}

std::optional<std::string> CommandLine::Value(std::string_view option) const {
  auto found = options_.find(std::string(option));
  if (found == options_.end()) return std::nullopt;
  return found->second;
}

std::int64_t ParseCount(const std::string& text, std::string_view what, std::int64_t low,
                        std::int64_t high) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that does not fit, so "12x" parses as 12 but fails on
  // `at != end`; a number too large for 64 bits sets `error`.
  if (text.empty() || error != std::errc() || at != end || value < low || value > high)
    throw UsageError(std::string(what) + " must be a whole number from " + std::to_string(low) +
                     " to " + std::to_string(high) + ", not \"" + text + "\"");
  return value;
}

}  // namespace norvane::keel
