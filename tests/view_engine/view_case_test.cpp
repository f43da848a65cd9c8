// A case-insensitive key delivers its texts folded: names that differ only
// in case form one group when the rest of the ORDER is sorted.

#include <gtest/gtest.h>

#include "tests/view_engine/people_fixture.h"

namespace norvane::views::testing {
namespace {

TEST(ViewCaseTest, GroupsOfACaseInsensitiveKeyIgnoreCase) {
  ResetLocale();
  ReleaseScopes();
  ScratchDirectory directory;
  PeopleFile people(directory.path() + "/PEOPLE");
  people.Create({{1, "Cy", "Smith", "M"},
                 {2, "Al", "SMITH", "F"},
                 {3, "Bo", "smith", "M"},
                 {4, "Di", "Adams", "F"},
                 {5, "Ann", "Smith", "F"}});
  people.BindFields();
  ViewFile view(PeopleView(people), "People");
  Call(view, Operation::kOPEN, {0x40});
  Call(view, Operation::kSET_PROPERTY, {0},
       {std::to_string(drivers::prop::kOrder), "PEO:LastName,PEO:FirstName"});
  Call(view, Operation::kSETview);
  std::vector<std::int32_t> ids;
  while (Call(view, Operation::kNEXT), error() == 0) ids.push_back(people.Current().id);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{4, 2, 5, 3, 1}));
  Call(view, Operation::kCLOSE);
  ReleaseScopes();
}

}  // namespace
}  // namespace norvane::views::testing
