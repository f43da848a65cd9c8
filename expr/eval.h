#pragma once
// Evaluation of expression trees against the current values of the bound
// variables. Any node answers any of the four requests; the conversions are
// the runtime's (see expr_convert.h). Evaluation only reads the tree and the
// variables, and allocates nothing except for texts it produces.

#include <cstdint>
#include <string>
#include <string_view>

#include "expr/node.h"

namespace norvane::views {

std::string EvaluateAsString(const ExprNode& node);
std::int32_t EvaluateAsInteger(const ExprNode& node);
double EvaluateAsReal(const ExprNode& node);
bool IsTrue(const ExprNode& node);

// The node's text without copying where it is a constant or a text variable;
// other texts are produced in `scratch`.
std::string_view EvaluateText(const ExprNode& node, std::string& scratch);

// EVALUATE clears the error state, removes trailing blanks, parses the text
// and returns the tree's value as a string. A text that does not parse (an
// unknown name included) gives an empty string and error 800.
std::string EVALUATE(std::string_view text);

}  // namespace norvane::views
