// Filters are evaluated once per record: once parsed, evaluating a tree must
// not allocate unless it produces a text. Every allocation of the test
// program is counted here to hold the evaluator to that.

#include <cstdlib>
#include <new>

#include "expr_fixture.h"

namespace {
thread_local std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace norvane::views::test {
namespace {

class AllocationTest : public ExprTest {};

TEST_F(AllocationTest, FilterEvaluationDoesNotAllocate) {
  unsigned char record[32] = {};
  const ValueRef id(VarType::kLong, record, 4);
  const ValueRef name(VarType::kString, record + 4, 12);
  const ValueRef amount(VarType::kDecimal, record + 16, 5, 2);
  const ValueRef born(VarType::kDate, record + 21, 4);
  BIND("PEO:Id", id);
  BIND("PEO:Name", name);
  BIND("PEO:Amount", amount);
  BIND("PEO:Born", born);
  ExprTree filter = Parse(
      "PEO:Id > 5 AND PEO:Name >= 'Mi' AND PEO:Name < 'Mj' AND PEO:Amount * 2 < 100 "
      "AND NOT (PEO:Born = 0) AND INRANGE(PEO:Id, 1, 99) AND INSTRING('ll', PEO:Name, 1) "
      "AND MATCH(PEO:Name, 'M*r') AND YEAR(PEO:Born) >= 2000");
  ASSERT_TRUE(filter);
  id.Assign(std::int32_t{42});
  name.Assign(std::string_view("Miller"));
  amount.Assign(12.5);
  born.Assign(DateFromParts(5, 1, 2004));
  ASSERT_TRUE(IsTrue(*filter));  // warms up what is set up once (locale tables)

  const std::size_t before = allocations;
  bool all_true = true;
  for (int i = 0; i < 100; ++i) {
    id.Assign(std::int32_t{40 + i % 3});
    all_true = IsTrue(*filter) && all_true;
    EvaluateAsReal(*filter);
  }
  EXPECT_EQ(allocations - before, 0u);
  EXPECT_TRUE(all_true);

  ExprTree text = Parse("ALL(PEO:Name, 100)");  // a text result may allocate
  const std::size_t before_text = allocations;
  EvaluateAsString(*text);
  EXPECT_GT(allocations, before_text);
}

}  // namespace
}  // namespace norvane::views::test
