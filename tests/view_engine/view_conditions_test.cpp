// The pieces of filters and orders the view engine reads: successors of
// prefix texts, the prefix-test rewrite, range candidates and order texts.

#include <gtest/gtest.h>

#include "expr/binding.h"
#include "expr/parser.h"
#include "text/locale.h"
#include "views/view_conditions.h"
#include "views/view_order_list.h"

namespace norvane::views {
namespace {

// Turns condition and order texts into the pieces that a range read needs. A text is parsed into a
// tree, the prefix rewrite changes that tree in place, and the range search then reads it. Both
// steps ask a predicate which variables belong to the file; here it goes by address, so F:Name and
// F:Number belong to it and Other does not. The names are bound before each test and released
// after it, since they refer to members of the fixture.
class ConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLocale();
    ReleaseScopes();
    BIND("F:Name", ValueRef(VarType::kString, name_, sizeof name_));
    BIND("F:Number", ValueRef(VarType::kLong, &number_, 4));
    BIND("Other", ValueRef::Of(other_));
  }
  void TearDown() override { ReleaseScopes(); }

  static ExprTree Parse(std::string_view text) {
    ParseResult parsed = ParseExpression(text);
    EXPECT_TRUE(parsed) << text;
    return std::move(parsed.tree);
  }
  bool InFile(const ValueRef& variable) const {
    return variable.address() == name_ || variable.address() == &number_;
  }
  // The predicate captures the fixture by pointer, so it must not outlive the test.
  OwnsVariable in_file() const {
    return [this](const ValueRef& variable) { return InFile(variable); };
  }

  char name_[10] = {};
  std::int32_t number_ = 0;
  std::int32_t other_ = 0;
};

TEST_F(ConditionsTest, SuccessorRaisesTheLastCharacterThatCanBeRaised) {
  EXPECT_EQ(SuccessorText("Mi"), "Mj");
  // Neither \xFF can be raised, so both are dropped and 'M' becomes 'N'. A text of nothing else,
  // or an empty one, has no successor.
  EXPECT_EQ(SuccessorText("M\xFF\xFF"), "N");
  EXPECT_EQ(SuccessorText("\xFF"), std::nullopt);
  EXPECT_EQ(SuccessorText(""), std::nullopt);
}

TEST_F(ConditionsTest, PrefixTestsBecomeRangesOnlyWhenTheLengthsAgree) {
  struct Case {
    const char* text;
    bool rewritten;
  };
  // A length of 3 against the two characters of 'Mi' also compares a third character, and a start
  // of 2 is no prefix.
  const Case cases[] = {{"SUB(F:Name, 1, 2) = 'Mi'", true},  {"'Mi' = SUB(F:Name, 1, 2)", true},
                        {"SUB(F:Name, 1, 3) = 'Mi'", false}, {"SUB(F:Name, 2, 2) = 'Mi'", false},
                        {"SUB(Other, 1, 2) = 'Mi'", false}};
  for (const Case& c : cases) {
    ExprTree tree = Parse(c.text);
    RewritePrefixTests(tree, in_file());
    const bool is_range = tree->shape == NodeShape::kBinary && tree->op == Operator::kAnd;
    EXPECT_EQ(is_range, c.rewritten) << c.text;
    if (!is_range) continue;
    const std::optional<RangeCandidate> candidate = FindRangeCandidate(*tree, in_file());
    ASSERT_TRUE(candidate) << c.text;
    EXPECT_TRUE(candidate->prefix);
    // The prefix 'Mi' becomes a range that ends at its successor, 'Mj'.
    EXPECT_EQ(candidate->second->bound->text, "Mj");
  }
}

TEST_F(ConditionsTest, RangeCandidatesComeFromComparisonsWithOtherValues) {
  struct Case {
    const char* text;
    bool found;
    Operator op = Operator::kEqual;
  };
  // The operator is given as seen from the file's field: 5 <= F:Number turns round to >=, and NOT
  // turns < into >=.
  const Case cases[] = {
      {"F:Number > Other + 1", true, Operator::kGreater},
      {"5 <= F:Number", true, Operator::kGreaterEqual},
      {"NOT (F:Number < 5)", true, Operator::kGreaterEqual},
      {"NOT (F:Number = 5)", false},
      {"F:Number <> 5", false},
      {"F:Number = 1 OR F:Number = 2", false},
      {"F:Number = F:Number + 1", false},  // the bound depends on the file itself
      {"UPPER(F:Name) = 'AB'", true, Operator::kEqual},
  };
  for (const Case& c : cases) {
    ExprTree tree = Parse(c.text);
    const std::optional<RangeCandidate> candidate = FindRangeCandidate(*tree, in_file());
    EXPECT_EQ(candidate.has_value(), c.found) << c.text;
    if (candidate) {
      EXPECT_EQ(candidate->first.op, c.op) << c.text;
    }
  }
}

TEST_F(ConditionsTest, OrderTextStopsAtTheFirstTermThatDoesNotParse) {
  // The fourth term, ")(", ends the list, so the valid F:Name after it is not reached.
  const std::string text = " F:Number, -UPPER(F:Name) ,+Other, )(, F:Name";
  const std::vector<OrderTerm> terms = ParseOrderText(text);
  ASSERT_EQ(terms.size(), 3u);
  EXPECT_FALSE(terms[0].descending);
  EXPECT_TRUE(terms[1].descending);
  EXPECT_FALSE(terms[2].descending);
  EXPECT_EQ(OrderTermText(text, terms[0]), "F:Number");
  // The blank before the comma stays in the term's text, while blanks after a comma are left out.
  EXPECT_EQ(OrderTermText(text, terms[1]), "-UPPER(F:Name) ");
  EXPECT_EQ(OrderTermText(text, terms[2]), "+Other");
}

}  // namespace
}  // namespace norvane::views
