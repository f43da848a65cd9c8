#pragma once
// Evaluation of built-in function calls, by the function's result class.

#include <cstdint>
#include <string>

#include "expr/node.h"

namespace norvane::views {

// `call` is a kCall node whose function has that result class (SQL counts
// as integer: it yields 0).
std::int32_t CallInteger(const ExprNode& call);
double CallReal(const ExprNode& call);
std::string CallText(const ExprNode& call);

// ROUND: `value` rounded to the power of ten that `order` is brought down to,
// halves away from zero.
double RoundToOrder(double value, double order);
// AGE: "n DAYS", "n MOS" or "n YRS" between two standard dates.
std::string AgeText(std::int32_t birth, std::int32_t base);

}  // namespace norvane::views
