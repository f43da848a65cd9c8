#pragma once
// Binding of names to variables for expressions. Each thread has its own
// stack of binding scopes, starting with one empty scope; names are compared
// without regard to case (locale case table and collating order). Every
// scope also holds the built-in functions and the keywords AND, OR, XOR and
// NOT; an entry bound in a scope replaces the one of the same name there, so
// a variable can hide a built-in within that scope only.

#include <optional>
#include <string>
#include <string_view>

#include "expr/builtins.h"
#include "expr/node.h"
#include "expr/value_ref.h"

namespace norvane::views {

// At most this many characters of a name are significant.
inline constexpr std::size_t kMaxNameLength = 99;

enum class SymbolKind { kVariable, kKeyword, kFunction };

struct SymbolEntry {
  SymbolKind kind = SymbolKind::kVariable;
  std::string name;
  ValueRef variable;                     // kVariable
  Operator keyword = Operator::kAnd;     // kKeyword: kAnd, kOr, kXor or kNot
  const BuiltInInfo* function = nullptr; // kFunction
};

// Binds the name (its text up to the first character that is not a letter,
// digit, '_' or ':', plus one following '#', '$' or '"'; a leading '?' is
// kept, as in the names of expressions) in the current scope. False when no
// name remains.
bool BIND(std::string_view name, const ValueRef& variable);
// Drops every entry bound in the current scope.
void ClearScope();
// Starts an empty scope; with `inherit`, names it lacks are looked up in the
// enclosing scope (and onwards while those inherit too).
void PUSHSCOPE(bool inherit);
// Destroys the current scope and restores the saved one. Without one this
// raises error 802 (a fatal error for the runtime) and returns false.
bool POPSCOPE();
// Pops every saved scope and clears the remaining one (thread or program end).
void ReleaseScopes();
// Number of scopes pushed above the first one on this thread.
int ScopeDepth();

// The entry a name refers to through the scopes, or nothing.
std::optional<SymbolEntry> LookupName(std::string_view name);

// The part of `text` that BIND takes as the name.
std::string_view BindableName(std::string_view text);

}  // namespace norvane::views
