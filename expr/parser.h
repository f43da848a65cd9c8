#pragma once
// The parser of the expression language: texts become trees whose names are
// resolved through the current thread's binding scopes. Hostile texts are
// safe: nesting of parentheses, calls and subscripts and the height of the
// tree are bounded, and every failure is a result, never a crash.

#include <string_view>

#include "expr/node.h"

namespace norvane::views {

inline constexpr int kMaxNesting = 64;      // parentheses, calls and subscripts
inline constexpr int kMaxTreeHeight = 400;  // nodes on the longest path

struct ParseResult {
  ExprTree tree;   // null when the text is not a valid expression
  int error = 0;   // 0; 800 for invalid text; 801 for an unknown name
  std::size_t end = 0;  // offset of the first character not consumed
  explicit operator bool() const { return tree != nullptr; }
};

// Parses the whole text; trailing input fails the parse. An unknown name
// also raises error 801 "No BIND on variable (name)".
ParseResult ParseExpression(std::string_view text);

// Parses the expression at the start of `text` and stops before a
// top-level ',' or the end; `end` tells where it stopped. Anything else
// after the expression fails the parse. (Order texts are lists of these.)
ParseResult ParseListItem(std::string_view text);

}  // namespace norvane::views
