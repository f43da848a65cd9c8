/*
 * Writes view filter conditions as expression text, INSTRING for a match anywhere and SUB for a
 * match at the start.
 */
#include "framework/filter_terms.h"

#include "platform/text_rules.h"

namespace norvane::framework {

std::string ContainsTerm(std::string_view expression, std::string_view text) {
  return "INSTRING(" + platform::Quoted(text) + "," + std::string(expression) + ",1,1) <> 0";
}

std::string BeginsTerm(std::string_view expression, std::string_view text) {
  // The length is that of the raw text, before quoting.
  return "SUB(" + std::string(expression) + ",1," + std::to_string(text.size()) + ") = " + platform::Quoted(text);
}

}  // namespace norvane::framework
