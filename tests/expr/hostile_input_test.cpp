// Expression texts come from users: deep nesting, long chains and random
// garbage must give an error, never a crash or a hang.

#include <random>

#include "expr_fixture.h"

namespace norvane::views::test {
namespace {

// Feeds the parser and evaluator inputs built by repetition or at random. Oversized trees must be
// refused while parsing, and each refusal stands beside a moderate input that must still work, so
// the limits can be neither missing nor too tight. Whatever parses is evaluated too.
class HostileInputTest : public ExprTest {};

std::string Repeat(std::string_view piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

TEST_F(HostileInputTest, DeepNestingIsRejected) {
  EXPECT_FALSE(ParseExpression(Repeat("(", 100000) + "1" + Repeat(")", 100000)));
  EXPECT_FALSE(ParseExpression(Repeat("ABS(", 5000) + "1" + Repeat(")", 5000)));
  std::int32_t a[2] = {1, 2};
  // A is bound as an array so that A[ is a valid subscript; an unknown name would fail at any
  // depth and prove nothing about nesting.
  BIND("A", ValueRef(VarType::kLong, a, 4).WithDimensions({2}));
  EXPECT_FALSE(ParseExpression(Repeat("A[", 5000) + "1" + Repeat("]", 5000)));
  EXPECT_TRUE(ParseExpression(Repeat("(", 60) + "1" + Repeat(")", 60)));
}

// These chains have no parentheses, but each left-associative operator adds a level to the tree.
// The sum with 300 plus signs must still fit and gives 301.
TEST_F(HostileInputTest, LongChainsAreBoundedByTreeHeight) {
  EXPECT_FALSE(ParseExpression("1" + Repeat(" + 1", 100000)));
  EXPECT_FALSE(ParseExpression("1" + Repeat(" AND 1", 5000)));
  ExprTree moderate = Parse("1" + Repeat(" + 1", 300));
  ASSERT_TRUE(moderate);
  EXPECT_EQ(EvaluateAsInteger(*moderate), 301);
}

// An odd count of signs leaves -5, an even count of NOT keeps 0, and an odd count of ~ turns 0
// into 1.
TEST_F(HostileInputTest, RepeatedPrefixesAreFolded) {
  EXPECT_EQ(EVALUATE(Repeat("-", 100001) + "5"), "-5");
  EXPECT_EQ(EVALUATE(Repeat("NOT ", 20000) + "0"), "0");
  EXPECT_EQ(EVALUATE(Repeat("~", 99999) + "0"), "1");
}

// An overflowing exponent gives the largest double instead of infinity. The error text quotes just
// the first 99 characters of a long name.
TEST_F(HostileInputTest, HugeNumbersAndNamesAreHandled) {
  EXPECT_EQ(EVALUATE("1.0E" + std::string(5000, '9')), "1.79769313486232e+308");
  EXPECT_EQ(EVALUATE("1" + std::string(400, '0') + ".5 > 0"), "1");
  const std::string long_name(5000, 'Q');
  EXPECT_FALSE(ParseExpression(long_name));
  EXPECT_EQ(LastExprError().text, "No BIND on variable (" + std::string(99, 'Q') + ")");
}

TEST_F(HostileInputTest, RandomTextsNeverCrash) {
  std::int32_t number = 3;
  std::string text = "abc";
  BIND("N", ValueRef::Of(number));
  BIND("T", ValueRef::Of(text));
  static constexpr std::string_view kPieces[] = {
      "(", ")", "[", "]", ",", ":", "+", "-", "*", "/", "%", "^", "&", "=", "<", ">", "~",
      "1", "0FFH", "1.5E3", ".", "'x'", "''", "'", "@N10.2", "@P#P", "@", "N", "T", " ",
      "AND", "OR", "NOT", "XOR", "SUB(", "INSTRING(", "ROUND(", "CHOOSE(", "MATCH(", "STRPOS(",
      "SQL(", "ALL(", "FORMAT(", "'{a*}*'", "'[z-a]'", "BSHIFT(", "INT(", "DATE(", "AGE(",
  };
  // The fixed seed repeats the same texts on every run with the same library, so a failure can be
  // reproduced.
  std::mt19937 random(20041);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(1, 30);
  int parsed = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string expression;
    for (int n = length(random); n > 0; --n) expression += kPieces[piece(random)];
    ParseResult result = ParseExpression(expression);
    if (!result) continue;
    ++parsed;
    EvaluateAsString(*result.tree);
    EvaluateAsReal(*result.tree);
    IsTrue(*result.tree);
  }
  // Without one text that parses, the loop would never have reached the evaluator.
  EXPECT_GT(parsed, 0);
}

}  // namespace
}  // namespace norvane::views::test
