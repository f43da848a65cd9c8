/*
 * Resolves the names in expressions through a per-thread stack of scopes. BIND stores a variable
 * under its cut-down name in the top scope, and LookupName walks from that scope outwards. At each
 * level the bound entries come first, then the keywords and built-in functions, and the walk goes
 * on only while a scope inherits. Pushes and pops must pair up, as the bottom scope cannot be
 * popped.
 */
#include "expr/binding.h"

#include <array>
#include <map>
#include <vector>

#include "expr/error.h"
#include "text/locale.h"

namespace norvane::views {

namespace {

// Two names that collate as equal are one map key, so binding Total after TOTAL replaces the
// entry.
struct NameLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return CollateCompare(a, b, CaseMode::kIgnoreCase) < 0;
  }
};

struct BindingScope {
  std::map<std::string, SymbolEntry, NameLess> entries;
  bool inherit = false;
};

// Starts with one scope so that CurrentScope can call back() at once.
struct ScopeStack {
  std::vector<BindingScope> scopes{1};
};

thread_local ScopeStack scope_stack;

BindingScope& CurrentScope() { return scope_stack.scopes.back(); }

bool IsNameCharacter(unsigned char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

std::optional<SymbolEntry> BuiltInEntry(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Operator>, 4> kKeywords = {{
      {"AND", Operator::kAnd}, {"OR", Operator::kOr}, {"XOR", Operator::kXor}, {"NOT", Operator::kNot}}};
  for (const auto& [keyword, op] : kKeywords) {
    if (CollateCompare(name, keyword, CaseMode::kIgnoreCase) == 0) {
      return SymbolEntry{SymbolKind::kKeyword, std::string(keyword), {}, op, nullptr};
    }
  }
  if (const BuiltInInfo* function = FindBuiltIn(name)) {
    return SymbolEntry{SymbolKind::kFunction, std::string(function->name), {}, Operator::kAnd, function};
  }
  return std::nullopt;
}

}  // namespace

std::string_view BindableName(std::string_view text) {
  std::size_t length = !text.empty() && text[0] == '?' ? 1 : 0;
  while (length < text.size() && IsNameCharacter(static_cast<unsigned char>(text[length]))) ++length;
  // A lone ? is no name; the empty view makes BIND return false.
  if (length == 1 && text[0] == '?') return {};
  // At most one closing mark is taken, so Total$$ gives Total$.
  if (length > 0 && length < text.size() &&
      (text[length] == '#' || text[length] == '$' || text[length] == '"')) {
    ++length;
  }
  return text.substr(0, std::min(length, kMaxNameLength));
}

bool BIND(std::string_view name, const ValueRef& variable) {
  const std::string key(BindableName(name));
  if (key.empty()) return false;
  SymbolEntry entry{SymbolKind::kVariable, key, variable, Operator::kAnd, nullptr};
  CurrentScope().entries.insert_or_assign(key, std::move(entry));
  return true;
}

void ClearScope() { CurrentScope().entries.clear(); }

void PUSHSCOPE(bool inherit) {
  scope_stack.scopes.emplace_back();
  CurrentScope().inherit = inherit;
}

bool POPSCOPE() {
  if (scope_stack.scopes.size() == 1) {
    RaiseExprError(kMismatchedScopeError);
    return false;
  }
  scope_stack.scopes.pop_back();
  return true;
}

void ReleaseScopes() {
  scope_stack.scopes.resize(1);
  ClearScope();
}

int ScopeDepth() { return static_cast<int>(scope_stack.scopes.size()) - 1; }

std::optional<SymbolEntry> LookupName(std::string_view name) {
  const std::string key(name.substr(0, kMaxNameLength));
  for (auto scope = scope_stack.scopes.rbegin(); scope != scope_stack.scopes.rend(); ++scope) {
    if (const auto found = scope->entries.find(key); found != scope->entries.end()) {
      return found->second;
    }
    // The built-ins are tried in each scope before its enclosing one, so a variable LEFT bound in
    // an outer scope is hidden by the function here even when this scope inherits.
    if (auto built_in = BuiltInEntry(key)) return built_in;
    if (!scope->inherit) break;
  }
  return std::nullopt;
}

}  // namespace norvane::views
