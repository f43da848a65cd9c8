// Partial evaluation: levels, three-way decisions and simplification, as a
// filtered index build uses them (record fields at level 1, the rest at 0).

#include <cstring>

#include "expr_fixture.h"
#include "expr/partial.h"

namespace norvane::views::test {
namespace {

// Checks how far a filter can be decided before its record is known. The bound variables point
// into members of the fixture, so changing those members gives an already parsed tree new values.
// AnalyseFilter assigns levels through RecordLevels, folds what is known at level 0 into constants
// and returns a three-way decision. DecideAtLevel then answers for the remaining tree, using only
// what is known at the given level.
class PartialTest : public ExprTest {
 protected:
  // The base SetUp must run first: it releases the binding scopes and would discard bindings made
  // earlier.
  void SetUp() override {
    ExprTest::SetUp();
    BIND("REC:Age", ValueRef(VarType::kLong, record_, 4));
    BIND("REC:Name", ValueRef(VarType::kString, record_ + 4, 8));
    BIND("Limit", ValueRef::Of(limit_));
    BIND("Wanted", ValueRef::Of(wanted_));
    SetRecord(30, "Smith");
  }

  // Writes through temporary references to the same bytes the bound fields use, so no new binding
  // or parse is needed.
  void SetRecord(std::int32_t age, std::string_view name) {
    ValueRef(VarType::kLong, record_, 4).Assign(age);
    ValueRef(VarType::kString, record_ + 4, 8).Assign(name);
  }

  // Record fields are level 1, everything else level 0.
  LevelFunction RecordLevels() {
    // Levels follow from the address alone: whatever lies inside the record buffer is level 1. The
    // lambda captures the fixture and must not outlive it.
    return [this](const ValueRef& variable) {
      const auto* address = static_cast<const unsigned char*>(variable.address());
      return address >= record_ && address < record_ + sizeof record_ ? 1 : 0;
    };
  }

  // Four bytes for the age followed by eight for the name; the offsets in SetUp and SetRecord must
  // agree with this layout.
  unsigned char record_[12] = {};
  std::int32_t limit_ = 18;
  std::string wanted_ = "Smith";
};

struct AnalysisCase {
  std::string_view filter;
  Decision analysed;
};

// With Limit at 18, a false side settles an AND and a true side an OR, whatever the record holds.
// A true side leaves an AND open, and one side can never settle an XOR. SQL text stays unknown
// although it names no record field.
TEST_F(PartialTest, AnalyseFilterDecidesWhatDoesNotDependOnTheRecord) {
  for (const AnalysisCase& c : std::initializer_list<AnalysisCase>{
           {"Limit = 18", Decision::kTrue},
           {"Limit > 18", Decision::kFalse},
           {"REC:Age > Limit", Decision::kUnknown},
           {"Limit > 18 AND REC:Age > 1", Decision::kFalse},
           {"Limit = 18 OR REC:Age > 1", Decision::kTrue},
           {"REC:Age > 1 AND Limit = 18", Decision::kUnknown},
           {"NOT (REC:Age > 1 OR Limit = 18)", Decision::kFalse},
           {"REC:Age > 1 XOR Limit = 18", Decision::kUnknown},
           {"SQL(age > 1)", Decision::kUnknown},
           {"SQL(age > 1) OR Limit = 18", Decision::kTrue},
           {"SQL(age > 1) AND Limit = 17", Decision::kFalse},
           {"1", Decision::kTrue},
       }) {
    ExprTree tree = Parse(c.filter);
    ASSERT_TRUE(tree);
    EXPECT_EQ(AnalyseFilter(tree, RecordLevels()), c.analysed) << c.filter;
  }
}

TEST_F(PartialTest, RecordsAreDecidedAtLevelOneAfterSimplification) {
  ExprTree tree = Parse("Limit = 18 AND REC:Age >= Limit AND UPPER(REC:Name) = UPPER(Wanted)");
  ASSERT_EQ(AnalyseFilter(tree, RecordLevels()), Decision::kUnknown);
  // The known conjunct is gone; what remains is the record-dependent part.
  ASSERT_EQ(tree->shape, NodeShape::kBinary);
  EXPECT_EQ(tree->op, Operator::kAnd);
  EXPECT_EQ(tree->operands[0]->op, Operator::kGreaterEqual);
  EXPECT_EQ(tree->operands[0]->operands[1]->shape, NodeShape::kConstant);  // Limit folded

  // Level 0 excludes the record, so nothing is decided. At level 1 the ages 30 and 12 are compared
  // with the folded 18, and 'smith' still matches because both names are put in upper case.
  EXPECT_EQ(DecideAtLevel(*tree, 0), Decision::kUnknown);
  EXPECT_EQ(DecideAtLevel(*tree, 1), Decision::kTrue);
  SetRecord(12, "Smith");
  EXPECT_EQ(DecideAtLevel(*tree, 1), Decision::kFalse);
  SetRecord(40, "smith");
  EXPECT_EQ(DecideAtLevel(*tree, 1), Decision::kTrue);
  // Folded values were taken once: changing them later does not matter.
  limit_ = 99;
  wanted_ = "Jones";
  EXPECT_EQ(DecideAtLevel(*tree, 1), Decision::kTrue);
}

TEST_F(PartialTest, OneKnownSideDecidesAndOrAtLowerLevels) {
  ExprTree tree = Parse("REC:Age > 100 OR Limit = 18");
  // Computes levels without simplifying, so Limit is still read on each decision. Once it is 1,
  // level 0 can no longer settle the OR, and level 1 finds both sides false.
  ComputeLevels(*tree, RecordLevels());
  EXPECT_EQ(DecideAtLevel(*tree, 0), Decision::kTrue);
  limit_ = 1;
  EXPECT_EQ(DecideAtLevel(*tree, 0), Decision::kUnknown);
  EXPECT_EQ(DecideAtLevel(*tree, 1), Decision::kFalse);
}

TEST_F(PartialTest, ConnectiveInsideAComparisonWaitsForTheRecord) {
  // The AND's value is needed as a number here, so it is not known before
  // the record is: folding it at level 0 would read a stale record.
  ExprTree tree = Parse("(REC:Age > 50 AND Limit = 18) = 1");
  // Age 60 makes the AND true during analysis. If that value were folded, the later record with
  // age 20 would wrongly be accepted.
  SetRecord(60, "x");
  EXPECT_EQ(AnalyseFilter(tree, RecordLevels()), Decision::kUnknown);
  SetRecord(20, "x");
  EXPECT_EQ(DecideAtLevel(*tree, 1), Decision::kFalse);
  SetRecord(70, "x");
  EXPECT_EQ(DecideAtLevel(*tree, 1), Decision::kTrue);
}

// With no levels computed, even level 0 may read the record: 30 = 30 is decided at once.
TEST_F(PartialTest, TreesWithoutLevelsDecideFully) {
  ExprTree tree = Parse("REC:Age = 30");
  EXPECT_EQ(DecideAtLevel(*tree, 0), Decision::kTrue);
}

// Folding must keep the class, since it selects how values are compared. Limit / 2 is 18 / 2 = 9
// and stays real although it is whole, and the concatenation stays a string.
TEST_F(PartialTest, SimplifiedConstantsKeepTheirClass) {
  ExprTree tree = Parse("REC:Name = Wanted & '' AND REC:Age > Limit / 2");
  AnalyseFilter(tree, RecordLevels());
  const ExprNode& name_constant = *tree->operands[0]->operands[1];
  EXPECT_EQ(name_constant.shape, NodeShape::kConstant);
  EXPECT_EQ(name_constant.value_class, ValueClass::kString);
  EXPECT_EQ(name_constant.text, "Smith");
  const ExprNode& half = *tree->operands[1]->operands[1];
  EXPECT_EQ(half.value_class, ValueClass::kReal);
  EXPECT_DOUBLE_EQ(half.real, 9.0);
}

}  // namespace
}  // namespace norvane::views::test
