#pragma once
// The command line of one keel command: its operands and its options, checked
// against what the command takes. Options may stand anywhere after the
// command name; "--" ends them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::keel {

struct CommandSyntax {
  std::size_t operands = 0;                    // exactly this many
  std::vector<std::string_view> value_options;  // "--key" LABEL
  std::vector<std::string_view> flag_options;   // "--reverse"
};

class CommandLine {
 public:
  // Throws UsageError when the arguments do not fit `syntax`.
  CommandLine(const std::vector<std::string>& arguments, const CommandSyntax& syntax);

  const std::string& operand(std::size_t index) const { return operands_.at(index); }
  bool Has(std::string_view option) const { return options_.count(std::string(option)) != 0; }
  std::optional<std::string> Value(std::string_view option) const;

 private:
  std::vector<std::string> operands_;
  std::map<std::string, std::string> options_;
};

// A whole number in [low, high] given on the command line as `what`;
// throws UsageError otherwise.
std::int64_t ParseCount(const std::string& text, std::string_view what, std::int64_t low,
                        std::int64_t high);

}  // namespace norvane::keel
