#pragma once
// ORDER texts: comma-separated terms, each an optional '+' (ascending, the
// default) or '-' (descending) after leading blanks, then an expression
// that ends at the next top-level comma. Parsing stops at the first term
// that does not parse; the terms before it stand.

#include <string>
#include <string_view>
#include <vector>

#include "views/view_cursor.h"

namespace norvane::views {

std::vector<OrderTerm> ParseOrderText(std::string_view text);

// The text of a term as written in the order text (from its sign or its
// first character to its end).
std::string_view OrderTermText(std::string_view text, const OrderTerm& term);

}  // namespace norvane::views
