#pragma once
// A clean evaluator state per test: default locale, one empty binding scope,
// no pending error and a fixed reference year for two-digit years.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/dates.h"
#include "expr/binding.h"
#include "expr/error.h"
#include "expr/eval.h"
#include "expr/parser.h"
#include "text/locale.h"

namespace norvane::views::test {

class ExprTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLocale();
    SetReferenceYear(2004);
    ReleaseScopes();
    ClearExprError();
  }
  void TearDown() override {
    ReleaseScopes();
    SetReferenceYear(0);
  }

  // Parses `text`, failing the test when it does not parse.
  static ExprTree Parse(std::string_view text) {
    ParseResult parsed = ParseExpression(text);
    EXPECT_TRUE(parsed) << "does not parse: " << text;
    return std::move(parsed.tree);
  }
};

// A case of a table: an expression and the text EVALUATE gives for it.
struct TextCase {
  std::string_view expression;
  std::string_view expected;
};

inline std::ostream& operator<<(std::ostream& out, const TextCase& c) {
  return out << c.expression << " -> " << c.expected;
}

// Checks every case of a table through EVALUATE.
inline void ExpectEvaluations(std::initializer_list<TextCase> cases) {
  for (const TextCase& c : cases) {
    EXPECT_EQ(EVALUATE(c.expression), c.expected) << c.expression;
    EXPECT_EQ(LastExprError().code, 0) << c.expression << ": " << LastExprError().text;
  }
}

}  // namespace norvane::views::test
