// Binding names to variables: name rules, case, scopes and their errors,
// variables of every kind read through expressions.

#include <cstring>
#include <thread>

#include "expr_fixture.h"

namespace norvane::views::test {
namespace {

class BindingTest : public ExprTest {};

TEST_F(BindingTest, NamesIgnoreCaseAndTakeTheirBindableText) {
  std::int32_t id = 42;
  // Only the leading part that forms a name is bound and the rest is ignored. Text that does not
  // begin with a name is refused.
  ASSERT_TRUE(BIND("PEO:Id  trailing text", ValueRef::Of(id)));
  EXPECT_EQ(EVALUATE("peo:id + 1"), "43");
  EXPECT_EQ(EVALUATE("PEO:ID"), "42");

  std::int32_t total = 7;
  ASSERT_TRUE(BIND("Total$(x)", ValueRef::Of(total)));
  EXPECT_EQ(EVALUATE("TOTAL$"), "7");
  // A type suffix such as # or $ ends the name, so the digit after it is dropped.
  EXPECT_EQ(BindableName("Count#2"), "Count#");
  EXPECT_EQ(BindableName("?Field1 x"), "?Field1");
  EXPECT_FALSE(BIND("  leading blank", ValueRef::Of(total)));
  EXPECT_FALSE(BIND("", ValueRef::Of(total)));
}

TEST_F(BindingTest, OnlyNinetyNineCharactersAreSignificant) {
  std::int32_t value = 5;
  const std::string long_name(120, 'A');
  ASSERT_TRUE(BIND(long_name, ValueRef::Of(value)));
  // The bound name is cut from 120 to 99 characters. This one has 100, so its "B" is dropped as
  // well and both come to the same name.
  EXPECT_EQ(EVALUATE(std::string(99, 'a') + "B + 1"), "6");
}

TEST_F(BindingTest, RebindingReplacesTheEntry) {
  std::int32_t first = 1, second = 2;
  BIND("X", ValueRef::Of(first));
  BIND("x", ValueRef::Of(second));
  EXPECT_EQ(EVALUATE("X"), "2");
}

TEST_F(BindingTest, VariableHidesBuiltInInItsScopeOnly) {
  std::int32_t value = 9;
  PUSHSCOPE(true);
  BIND("INT", ValueRef::Of(value));
  // Without a parenthesis INT is read as the variable, giving 9 + 1.
  EXPECT_EQ(EVALUATE("INT + 1"), "10");
  EXPECT_EQ(EVALUATE("INT(2.5)"), "");  // the name is a variable here
  // The new scope inherits the variable, but its own built-ins are found before inherited names,
  // so INT is the function again.
  PUSHSCOPE(true);
  EXPECT_EQ(EVALUATE("INT(2.5)"), "2");  // every scope has its own built-ins
  ASSERT_TRUE(POPSCOPE());
  ASSERT_TRUE(POPSCOPE());
  EXPECT_EQ(EVALUATE("INT(2.5)"), "2");
}

TEST_F(BindingTest, ScopesInheritOrIsolate) {
  std::int32_t outer = 1, inner = 2;
  BIND("Outer", ValueRef::Of(outer));
  PUSHSCOPE(true);
  BIND("Inner", ValueRef::Of(inner));
  EXPECT_EQ(EVALUATE("Outer + Inner"), "3");
  // Passing false cuts the new scope off from the variables of the scopes below it, though they
  // still exist and return after the matching POPSCOPE.
  PUSHSCOPE(false);
  EXPECT_EQ(EVALUATE("Inner"), "");
  EXPECT_EQ(LastExprError().code, kInvalidExpressionError);
  EXPECT_EQ(EVALUATE("ABS(-1)"), "1");  // built-ins stay visible
  PUSHSCOPE(true);  // inherits from the isolated scope only
  // Inheritance goes from scope to scope and stops at the isolated one, so "Outer" is not found
  // even though this scope inherits.
  EXPECT_FALSE(ParseExpression("Outer"));
  EXPECT_EQ(ScopeDepth(), 3);
  ASSERT_TRUE(POPSCOPE());
  ASSERT_TRUE(POPSCOPE());
  ASSERT_TRUE(POPSCOPE());
  EXPECT_FALSE(ParseExpression("Inner"));
  EXPECT_TRUE(ParseExpression("Outer"));
}

TEST_F(BindingTest, PopWithoutPushRaises802) {
  // The outermost scope was not pushed and cannot be popped. The failed attempt leaves it usable,
  // as the matched pair below shows.
  EXPECT_FALSE(POPSCOPE());
  EXPECT_EQ(LastExprError().code, kMismatchedScopeError);
  EXPECT_EQ(LastExprError().text, "Mismatched PUSHSCOPE/POPSCOPE");
  PUSHSCOPE(false);
  EXPECT_TRUE(POPSCOPE());
  EXPECT_FALSE(POPSCOPE());
}

TEST_F(BindingTest, ClearAndReleaseDropEntries) {
  std::int32_t value = 3;
  BIND("V", ValueRef::Of(value));
  // Drops the entries of the current scope. ReleaseScopes below goes further: it removes the
  // pushed scopes and also the names bound in the outermost one.
  ClearScope();
  EXPECT_FALSE(ParseExpression("V"));
  BIND("V", ValueRef::Of(value));
  PUSHSCOPE(true);
  PUSHSCOPE(true);
  ReleaseScopes();
  EXPECT_EQ(ScopeDepth(), 0);
  EXPECT_FALSE(ParseExpression("V"));
}

TEST_F(BindingTest, EachThreadHasItsOwnScopes) {
  std::int32_t value = 3;
  BIND("Mine", ValueRef::Of(value));
  PUSHSCOPE(true);
  bool other_sees_it = true;
  int other_depth = -1;
  // The thread starts with an empty outermost scope at depth 0, whatever the first thread has
  // bound or pushed. Results are passed out through variables and checked after the join.
  std::thread other([&] {
    other_sees_it = static_cast<bool>(ParseExpression("Mine"));
    other_depth = ScopeDepth();
  });
  other.join();
  EXPECT_FALSE(other_sees_it);
  EXPECT_EQ(other_depth, 0);
  EXPECT_TRUE(ParseExpression("Mine"));
}

TEST_F(BindingTest, ErrorSinkReceivesRaisesAndClears) {
  // Static so that the sink can reach it without a capture. It keeps its content when the test is
  // repeated in one process, hence the clear.
  static std::vector<int> codes;
  codes.clear();
  SetExprErrorSink([](int code, std::string_view) { codes.push_back(code); });
  EVALUATE("Nobody");
  SetExprErrorSink(nullptr);
  // The 0 is the error being cleared at the start of the evaluation. The unknown name is then
  // reported first and the failure of the whole expression after it.
  EXPECT_EQ(codes, (std::vector<int>{0, kNoBindError, kInvalidExpressionError}));
}

// A record buffer laid out as the store lays out fields.
struct PeopleRecord {
  unsigned char bytes[64] = {};
  ValueRef Field(VarType type, std::size_t offset, std::size_t size, int decimals = 0) {
    return ValueRef(type, bytes + offset, size, decimals);
  }
};

TEST_F(BindingTest, RecordFieldsOfEveryKindReadThroughExpressions) {
  PeopleRecord record;
  const ValueRef id = record.Field(VarType::kLong, 0, 4);
  const ValueRef name = record.Field(VarType::kString, 4, 10);
  const ValueRef code = record.Field(VarType::kCString, 14, 6);
  const ValueRef label = record.Field(VarType::kPString, 20, 6);
  const ValueRef born = record.Field(VarType::kDate, 26, 4);
  const ValueRef amount = record.Field(VarType::kDecimal, 30, 4, 2);
  const ValueRef flag = record.Field(VarType::kByte, 34, 1);
  id.Assign(std::int32_t{17});
  name.Assign(std::string_view("Smith"));
  code.Assign(std::string_view("AB"));
  label.Assign(std::string_view("xyz"));
  born.Assign(DateFromParts(5, 1, 2004));
  // Two decimal places are stored, so the value is rounded to -12.35 on assignment.
  amount.Assign(-12.345);
  // A BYTE keeps only the low 8 bits: 300 - 256 = 44.
  flag.Assign(std::int32_t{300});
  BIND("PEO:Id", id);
  BIND("PEO:Name", name);
  BIND("PEO:Code", code);
  BIND("PEO:Label", label);
  BIND("PEO:Born", born);
  BIND("PEO:Amount", amount);
  BIND("PEO:Flag", flag);

  // A STRING has its full length of 10 with trailing blanks, but comparison ignores them. The
  // other two string kinds end at their text, as the "|" shows. Slices count from 1 and are cut at
  // the end of the field, so [4:99] gives characters 4 to 10.
  ExpectEvaluations({
      {"PEO:Id * 2", "34"},
      {"LEN(PEO:Name)", "10"},
      {"PEO:Name", "Smith     "},
      {"PEO:Name = 'Smith'", "1"},
      {"PEO:Code & '|'", "AB|"},
      {"PEO:Label & '|'", "xyz|"},
      {"PEO:Born = DATE(5, 1, 2004)", "1"},
      {"MONTH(PEO:Born)", "5"},
      {"PEO:Amount", "-12.35"},
      {"PEO:Amount < -12", "1"},
      {"PEO:Flag", "44"},
      {"PEO:Name[2]", "m"},
      {"PEO:Name[2:4]", "mit"},
      {"PEO:Name[4:99]", "th     "},
  });
  // The class is known after parsing, before any value is read. A date counts as an integer and a
  // decimal as a real.
  EXPECT_EQ(Parse("PEO:Born")->value_class, ValueClass::kInteger);
  EXPECT_EQ(Parse("PEO:Amount")->value_class, ValueClass::kReal);
  EXPECT_EQ(Parse("PEO:Name")->value_class, ValueClass::kString);
}

TEST_F(BindingTest, VariablesAreReadWhenEvaluated) {
  double price = 2.5;
  std::string note = "open";
  BIND("Price", ValueRef::Of(price));
  BIND("Note", ValueRef::Of(note));
  ExprTree tree = Parse("Price > 2 AND Note = 'open'");
  EXPECT_TRUE(IsTrue(*tree));
  // The parsed tree refers to the variables and holds no values, so it can be reused after each
  // change without parsing again.
  price = 1.5;
  EXPECT_FALSE(IsTrue(*tree));
  price = 3;
  note = "closed";
  EXPECT_FALSE(IsTrue(*tree));
}

TEST_F(BindingTest, TruthOfAVariableIsAskedOfTheVariable) {
  char name[6];
  // Filled with blanks and without a terminating zero, because a STRING is bounded by its size.
  // All blanks is false, and one other character anywhere makes it true.
  std::memset(name, ' ', sizeof name);
  BIND("Name", ValueRef(VarType::kString, name, sizeof name));
  double zero = 0.0;
  BIND("Zero", ValueRef::Of(zero));
  EXPECT_FALSE(IsTrue(*Parse("Name")));
  name[3] = 'x';
  EXPECT_TRUE(IsTrue(*Parse("Name")));
  EXPECT_FALSE(IsTrue(*Parse("Zero")));
}

TEST_F(BindingTest, ArraysAreSubscripted) {
  std::int32_t grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
  // The size given is that of one element. Subscripts count from 1 and the last one varies
  // fastest: [2, 3] is element (2 - 1) * 3 + 3 = 6.
  BIND("Grid", ValueRef(VarType::kLong, grid, 4).WithDimensions({2, 3}));
  char names[3][4];
  // Copies 12 characters, three elements of four, and leaves out the literal's terminating zero,
  // for which the array has no room.
  std::memcpy(names, "Ann Bob Cy  ", 12);
  BIND("Names", ValueRef(VarType::kString, names, 4).WithDimensions({3}));
  // A string element takes a slice after its subscripts, so [3, 1:2] is the first two characters
  // of the third name. An element out of range gives 0 or an empty text, not an error.
  ExpectEvaluations({
      {"Grid[2, 3]", "6"},
      {"Grid[1, 2] + Grid[2, 1]", "6"},
      {"Grid[3, 1]", "0"},   // out of range reads as nothing
      {"Grid[0, 1]", "0"},
      {"Names[2]", "Bob "},
      {"Names[3, 1:2]", "Cy"},
      {"Names[4] & '|'", "|"},
  });
  EXPECT_EQ(Parse("Grid[1, 1]")->value_class, ValueClass::kInteger);
}

}  // namespace
}  // namespace norvane::views::test
