#pragma once
// Terms of a view filter that match part of a text: the expression's
// value contains the text, or begins with it. The text is quoted here.

#include <string>
#include <string_view>

namespace norvane::framework {

std::string ContainsTerm(std::string_view expression, std::string_view text);
std::string BeginsTerm(std::string_view expression, std::string_view text);

}  // namespace norvane::framework
