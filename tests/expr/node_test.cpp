// Trees as other subsystems use them: built by hand, cloned, walked.

#include "expr_fixture.h"

namespace norvane::views::test {
namespace {

// Builds condition trees without the parser, and copies and walks parsed ones. Variables are read
// from their bound storage at evaluation time, so one tree can be evaluated again after the data
// changes.
class NodeTest : public ExprTest {};

TEST_F(NodeTest, HandBuiltConditionsEvaluate) {
  char name[8];
  const ValueRef field(VarType::kString, name, sizeof name);
  field.Assign(std::string_view("Miller"));
  // (LOWER(field) >= 'mi') AND (LOWER(field) < 'mj'), as a view builds a key range.
  auto lower = [&] {
    std::vector<ExprTree> arguments;
    arguments.push_back(MakeVariable(field, "PEO:LastName"));
    return MakeCall(BuiltIn::kLower, std::move(arguments));
  };
  ExprTree condition = MakeBinary(
      Operator::kAnd, MakeBinary(Operator::kGreaterEqual, lower(), MakeTextConstant("mi")),
      MakeBinary(Operator::kLess, lower(), MakeTextConstant("mj")));
  EXPECT_EQ(condition->value_class, ValueClass::kLogical);
  // The four levels are the AND, a comparison, the LOWER call and the variable inside it.
  EXPECT_EQ(condition->height, 4);
  EXPECT_TRUE(IsTrue(*condition));
  // Rewrites the buffer behind the field; the unchanged tree must now see mjolnir, which is not
  // below mj.
  field.Assign(std::string_view("Mjolnir"));
  EXPECT_FALSE(IsTrue(*condition));
}

TEST_F(NodeTest, ClonesAreIndependentAndWalksFindEveryVariable) {
  std::int32_t a = 1, b = 2;
  BIND("A", ValueRef::Of(a));
  BIND("B", ValueRef::Of(b));
  ExprTree tree = Parse("A & SUB('xy', B) & A");
  ExprTree copy = CloneTree(*tree);
  // Frees the original before the copy is used, so any node they shared would be gone.
  tree.reset();
  EXPECT_EQ(EvaluateAsString(*copy), "1y1");
  std::vector<std::string> names;
  VisitVariables(*copy, [&](const ExprNode& variable) { names.push_back(variable.text); });
  // Variables come in reading order, including the one nested in the call, and repeats are kept.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "A"}));
}

}  // namespace
}  // namespace norvane::views::test
