// The expression language: number forms, constants, operators with their
// precedence and associativity, conversions and comparisons.

#include "expr_fixture.h"
#include "expr/random.h"

namespace norvane::views::test {
namespace {

// Pins down how expression texts are parsed and what their trees evaluate to. Tables through
// EVALUATE cover the visible results. Where that text would hide the difference, tests parse
// directly and inspect the value class of the root node, ask one tree for several result types, or
// read the error code and end position of the parse. The error tests rely on the fixture having
// cleared the last error beforehand.
class LanguageTest : public ExprTest {};

// Hexadecimal and octal forms that fit 32 bits are read as signed, so 0FFFFFFFFH is -1, while
// 100000000H needs a 33rd bit and becomes 4294967296. Exponents out of range end at the largest
// double or at 0 instead of failing.
TEST_F(LanguageTest, NumberForms) {
  ExpectEvaluations({
      {"1.E5", "100000"},
      {"1.0e5", "100000"},
      {"2.5E-1", "0.25"},
      {"0FFH", "255"},
      {"0ffh", "255"},
      {"101B", "5"},
      {"17O", "15"},
      {"0FFFFFFFFH", "-1"},
      {"37777777777O", "-1"},
      {"00012", "12"},
      {".5", "0.5"},
      {"3.", "3"},
      {"2147483647", "2147483647"},
      {"2147483648", "2147483648"},
      {"12345678901234", "12345678901234"},
      {"100000000H", "4294967296"},
      {"1.0E401", "1.79769313486232e+308"},
      {"5.0E-401", "0"},
  });
}

// The class is checked on the node because the printed text is the same for an integer and a whole
// real.
TEST_F(LanguageTest, LargeDecimalsBecomeRealConstants) {
  EXPECT_EQ(Parse("2147483647")->value_class, ValueClass::kInteger);
  EXPECT_EQ(Parse("2147483648")->value_class, ValueClass::kReal);
  EXPECT_EQ(Parse("2999999999")->value_class, ValueClass::kReal);
  EXPECT_EQ(Parse("0FFFFFFFFH")->value_class, ValueClass::kInteger);
}

TEST_F(LanguageTest, StringAndPictureConstants) {
  ExpectEvaluations({
      {"'it''s'", "it's"},
      {"''", ""},
      {"'a' & 'b'", "ab"},
      {"@N10.2", "N10.2"},
      {"@N(10.2)", "N(10.2)"},
      {"@N~Kr ~10.2", "N~Kr ~10.2"},
      {"@D6B", "D6B"},
      {"@P###-##P", "P###-##P"},
      {"@k##K#k", "k##K#k"},
      {"LEN(@S30)", "3"},
  });
  EXPECT_EQ(Parse("@S30")->value_class, ValueClass::kPicture);
}

// Operators of equal rank group from the left, even the power: 2^3^2 is 8^2 = 64. Prefix minus
// binds tighter, so -2^2 is 4. In 2 = 2 = 2 the first comparison gives 1, and 1 = 2 is 0. NOT
// takes in the whole comparison after it: NOT 1 = 2 negates 1 = 2.
TEST_F(LanguageTest, PrecedenceAndAssociativity) {
  ExpectEvaluations({
      {"2^3^2", "64"},
      {"--5", "5"},
      {"---5", "-5"},
      {"+-+5", "-5"},
      {"-2^2", "4"},
      {"2^-1", "0.5"},
      {"NOT NOT 1", "1"},
      {"NOT 1 = 2", "1"},
      {"~0", "1"},
      {"'A' & 1 + 2", "A3"},
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"2 - 3 - 4", "-5"},
      {"12 / 2 / 3", "2"},
      {"7/2", "3.5"},
      {"7 % 3", "1"},
      {"-7 % 3", "-1"},
      {"1 = 1 = 1", "1"},
      {"2 = 2 = 2", "0"},
      {"1 OR 0 AND 0", "1"},
      {"(1 OR 0) AND 0", "0"},
      {"1 XOR 1", "0"},
      {"1 XOR 0 OR 0", "1"},
      {"1 or 0", "1"},
  });
}

TEST_F(LanguageTest, ComparisonOperatorSpellings) {
  ExpectEvaluations({
      {"1 <> 1", "0"}, {"1 ~= 2", "1"},
      {"1 <= 1", "1"}, {"1 =< 0", "0"}, {"1 ~> 2", "1"},
      {"2 >= 3", "0"}, {"3 => 3", "1"}, {"1 ~< 2", "0"},
      {"1 < 2", "1"},  {"1 > 2", "0"},
  });
}

// Real comparisons allow a small tolerance, and the ordering operators must respect it too: 0.1 +
// 0.2 equals 0.3 and is therefore not greater. A difference of 0.0000001 still counts.
TEST_F(LanguageTest, ComparisonsByOperandClass) {
  ExpectEvaluations({
      {"'XYZ' = 'XYZ   '", "1"},
      {"'xyz' = 'XYZ'", "0"},
      {"'a' > 'Z'", "1"},
      {"'abc' < 'abd'", "1"},
      {"'10' < '9'", "1"},     // texts compare as texts
      {"10 < '9'", "0"},       // mixed classes compare as reals
      {"'A' = 0", "1"},        // a text without a number reads as 0
      {"0.1 + 0.2 = 0.3", "1"},
      {"0.1 + 0.2 > 0.3", "0"},
      {"1 = 1.0000001", "0"},
  });
}

// Integers are cut toward zero, so -3.5 gives -3. A text yields its leading number, but its truth
// depends on being non-blank: ' x' is true although it holds no number.
TEST_F(LanguageTest, EveryNodeAnswersEveryRequest) {
  ExprTree half = Parse("7/2");
  EXPECT_EQ(EvaluateAsInteger(*half), 3);
  EXPECT_DOUBLE_EQ(EvaluateAsReal(*half), 3.5);
  EXPECT_TRUE(IsTrue(*half));
  EXPECT_EQ(EvaluateAsInteger(*Parse("-7/2")), -3);
  EXPECT_EQ(EvaluateAsString(*Parse("1 < 2")), "1");
  EXPECT_EQ(EvaluateAsInteger(*Parse("'  42abc'")), 42);
  EXPECT_DOUBLE_EQ(EvaluateAsReal(*Parse("'-1.5e2 '")), -150.0);
  EXPECT_FALSE(IsTrue(*Parse("'   '")));
  EXPECT_TRUE(IsTrue(*Parse("' x'")));
  EXPECT_FALSE(IsTrue(*Parse("0.0")));
  EXPECT_EQ(EvaluateAsString(*Parse("1/3")), "0.333333333333333");
  EXPECT_EQ(EvaluateAsString(*Parse("10.0 * 10.0")), "100");
  EXPECT_EQ(EvaluateAsString(*Parse("1.0E20")), "1e+20");
}

TEST_F(LanguageTest, LogicalOperatorsEvaluateBothSides) {
  // Each RANDOM takes three draws: the generator shows whether the right
  // sides were evaluated although the left sides already decided.
  ExprTree tree = Parse("0 AND RANDOM(1, 1000) OR (1 OR RANDOM(1, 1000))");
  // Replaying the seed and skipping six draws, three for each RANDOM, must land on the same next
  // value. Had either right side been skipped, the tree would have used fewer draws and the values
  // would be expected to differ.
  SeedRandom(7);
  EXPECT_TRUE(IsTrue(*tree));
  const std::uint32_t after_evaluation = DrawRandom();
  SeedRandom(7);
  for (int i = 0; i < 6; ++i) DrawRandom();
  EXPECT_EQ(DrawRandom(), after_evaluation);
}

// A parenthesis inside quotes does not count toward the closing one, and the text is kept
// unevaluated. Asked for a number or a truth value, the node answers 0 and false.
TEST_F(LanguageTest, SqlKeepsItsRawText) {
  ExprTree tree = Parse("SQL(name = 'x(y)' AND (a > 1))");
  EXPECT_EQ(EvaluateAsString(*tree), "name = 'x(y)' AND (a > 1)");
  EXPECT_EQ(EvaluateAsInteger(*tree), 0);
  EXPECT_FALSE(IsTrue(*tree));
  EXPECT_FALSE(ParseExpression("SQL(a = 1"));
}

// Several entries sit close to valid forms: 1E5 lacks the decimal point an exponent needs, 12B has
// a digit that is not binary, and TODAY lacks its parentheses.
TEST_F(LanguageTest, InvalidTextsFailWithError800) {
  for (std::string_view text : {
           "", "1E5", "1 +", "(1", "1)", "'abc", "1 2", "@", "@1", "@P###", "@N(10.2",
           "@N~Kr 10", "#", "$", "1..2", "12B", "0FFH.5", ".", ".E5", "1.5E", "1.5E+",
           "TODAY", "TODAY(1)", "SUB('a', 1, 2, 3)", "ABS(1,)", "ABS(,1)", "INT(1", "AND 1",
           "1 AND", "1 = NOT 2", "NOT", "()", "1 =", "INLIST(" }) {
    ParseResult parsed = ParseExpression(text);
    EXPECT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error, kInvalidExpressionError) << text;
    EXPECT_EQ(EVALUATE(text), "") << text;
    EXPECT_EQ(LastExprError().code, kInvalidExpressionError) << text;
    EXPECT_EQ(LastExprError().text, "Invalid expression for EVALUATE");
  }
}

// Only a direct parse tells an unknown name from a syntax error and reports which name it was.
// After EVALUATE that distinction is lost.
TEST_F(LanguageTest, UnknownNameIs801ButBecomes800UnderEvaluate) {
  ParseResult parsed = ParseExpression("1 + Nobody");
  EXPECT_FALSE(parsed);
  EXPECT_EQ(parsed.error, kNoBindError);
  EXPECT_EQ(LastExprError().code, kNoBindError);
  EXPECT_EQ(LastExprError().text, "No BIND on variable (Nobody)");
  EXPECT_EQ(EVALUATE("1 + Nobody"), "");
  EXPECT_EQ(LastExprError().code, kInvalidExpressionError);
}

TEST_F(LanguageTest, EvaluateClearsEarlierErrorsAndTrailingBlanks) {
  // Raised after SetUp has cleared the state, so only EVALUATE itself can remove it.
  RaiseExprError(kNoBindError, "x");
  EXPECT_EQ(EVALUATE("1 + 1    "), "2");
  EXPECT_EQ(LastExprError().code, 0);
}

TEST_F(LanguageTest, ListItemsStopAtTopLevelComma) {
  ParseResult first = ParseListItem("ABS(-1, ), 2");
  EXPECT_FALSE(first);
  ParseResult item = ParseListItem("SUB('a,b', 1, 2) & 'x', -3");
  ASSERT_TRUE(item);
  EXPECT_EQ(EvaluateAsString(*item.tree), "a,x");
  // The comma inside the quotes and those between the arguments are passed over; 22 is the index
  // of the comma after 'x'. For the last item the end equals the length of the text.
  EXPECT_EQ(item.end, 22u);
  ParseResult last = ParseListItem("7");
  ASSERT_TRUE(last);
  EXPECT_EQ(last.end, 1u);
}

}  // namespace
}  // namespace norvane::views::test
