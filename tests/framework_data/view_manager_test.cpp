// The view manager: filter texts from range limits and named filters, order
// texts, switching sort orders, and reading the people file through a view.

#include <gtest/gtest.h>

#include "framework/view_manager.h"
#include "org_fixture.h"
#include "views/view_declaration.h"

namespace norvane::framework::testing {
namespace {

// A view of all fields of one file.
views::ViewDeclaration OneFile(drivers::FileDeclaration& file) {
  views::ViewDeclaration declaration;
  // The declaration holds a pointer to the caller's file declaration, so that file must outlive
  // every use of the view.
  declaration.primary.file = &file;
  return declaration;
}

class ViewTest : public DataTest {
 protected:
  // A view over the people file with sort orders by id and by last name.
  void RunView(const std::function<void(ViewManager&)>& body) {
    RunProgram([&] {
      relation().open();
      views::ViewFile view(OneFile(app::PeopleFile()), "PeopleView");
      ViewManager manager;
      manager.init(view, relation());
      manager.add_sort_order(app::PeopleKeyId());
      // The order added last becomes the current one, so a body starts on last names. Sort order 1
      // is by id, sort order 2 by last name.
      manager.add_sort_order(app::PeopleKeyLastName());
      body(manager);
      manager.close();
      manager.kill();
      relation().close();
    });
  }
  std::vector<std::string> ReadAll(ViewManager& manager) {
    std::vector<std::string> names;
    // Reading starts over from the beginning of the current sort order. Each name is copied out of
    // the shared record buffer before the next read replaces it. Any nonzero result ends the list,
    // whether the data ran out or a validation hook stopped the read.
    manager.reset();
    while (manager.next() == 0) names.push_back(LastName());
    return names;
  }
};

TEST_F(ViewTest, ACurrentValueRangeAndTheStandardFilterMakeTheFilterText) {
  RunView([&](ViewManager& manager) {
    EXPECT_EQ(manager.filter_text(), "");
    // The name must be in the record buffer before add_range, which takes the value it finds
    // there. The quote inside it is doubled in the filter text, and UPPER stands on both sides so
    // that case does not matter.
    SetText(app::PEO.LastName, sizeof app::PEO.LastName, "O'Brien");
    manager.add_range(manager.current_order().FREEELEMENT);
    manager.set_filter("PEO:Gender = 'F'");
    EXPECT_EQ(manager.filter_text(), "UPPER(PEO:LastName) = UPPER('O''Brien') AND (PEO:Gender = 'F')");
    EXPECT_EQ(manager.current_order().ORDER, "UPPER(PEO:LastName)");
    EXPECT_FALSE(manager.apply_range());  // current values stay as taken
    // Range and filter belong to the sort order they were set on, so order 1 starts with an empty
    // filter text. Its numeric field is then compared without UPPER or quotes.
    manager.set_sort(1);
    EXPECT_EQ(manager.filter_text(), "");
    app::PEO.Id = 7;
    manager.add_range(manager.current_order().FREEELEMENT);
    EXPECT_EQ(manager.filter_text(), "PEO:Id = 7");
  });
}

TEST_F(ViewTest, NamedFiltersJoinInDescendingIdOrder) {
  RunView([&](ViewManager& manager) {
    manager.set_filter("L", "3 Locator");
    // A filter set without an id counts as the standard one: it sorts between 9 and 3, and the
    // later text under "5 Standard" replaces it instead of joining it.
    manager.set_filter("S");
    manager.set_filter("Q  ", "9 - QBE");
    EXPECT_EQ(manager.filter_text(), "(Q) AND (S) AND (L)");
    manager.set_filter("S2", "5 Standard");
    EXPECT_EQ(manager.filter_text(), "(Q) AND (S2) AND (L)");
    // A blank text removes the filter stored under that id, and no empty parentheses or stray AND
    // remain.
    manager.set_filter("   ", "9 - QBE");
    EXPECT_EQ(manager.filter_text(), "(S2) AND (L)");
  });
}

TEST_F(ViewTest, SortOrdersSwitchAndOrderTextsAppend) {
  RunView([&](ViewManager& manager) {
    EXPECT_EQ(manager.ORDER->current, 2u);
    // Choosing the order that is already current reports false. Orders count from 1, and 0 selects
    // the first, so the next call moves from 2 to 1.
    EXPECT_FALSE(manager.set_sort(2));
    EXPECT_TRUE(manager.set_sort(0));
    EXPECT_EQ(manager.ORDER->current, 1u);
    EXPECT_EQ(manager.current_order().ORDER, "PEO:Id");
    manager.append_order("X");
    EXPECT_EQ(manager.current_order().ORDER, "PEO:Id,X");
    // A leading asterisk makes the text replace the whole order instead of being added after a
    // comma.
    manager.append_order("*-PEO:LastName");
    EXPECT_EQ(manager.current_order().ORDER, "-PEO:LastName");
    // A blank text clears the order, so the next append stands alone without a leading comma.
    manager.set_order("  ");
    manager.append_order("PEO:Gender");
    EXPECT_EQ(manager.current_order().ORDER, "PEO:Gender");
  });
}

TEST_F(ViewTest, ReadsFollowTheSortOrderFilterAndValidation) {
  RunView([&](ViewManager& manager) {
    AddPeople({"Young", "adams", "Miller", "Brown"});
    // The order ignores case: by plain byte values "adams" would come last, after "Young".
    EXPECT_EQ(ReadAll(manager), (std::vector<std::string>{"adams", "Brown", "Miller", "Young"}));
    manager.set_sort(1);
    EXPECT_EQ(ReadAll(manager), (std::vector<std::string>{"Young", "adams", "Miller", "Brown"}));
    // The people got ids 1 to 4 in the order they were added, so only the third and fourth pass.
    manager.set_filter("PEO:Id > 2");
    EXPECT_EQ(ReadAll(manager), (std::vector<std::string>{"Miller", "Brown"}));
    EXPECT_EQ(manager.next(), 0);  // after the end the view starts again
    EXPECT_EQ(LastName(), "Miller");
    EXPECT_TRUE(errors.shown.empty());
  });
}

TEST_F(ViewTest, AValidationHookSkipsAndEndsTheRead) {
  struct Skipping : ViewManager {
    // Result 0 accepts a record, 2 skips it and 1 ends the read. B has id 2 and is passed over; D
    // has id 4 and stops the loop, so E is not listed although it would be accepted.
    int validate_record() override { return app::PEO.Id == 2 ? 2 : app::PEO.Id == 4 ? 1 : 0; }
  };
  RunProgram([&] {
    relation().open();
    AddPeople({"A", "B", "C", "D", "E"});
    views::ViewFile view(OneFile(app::PeopleFile()), "PeopleView");
    Skipping manager;
    manager.init(view, relation());
    manager.add_sort_order(app::PeopleKeyId());
    EXPECT_EQ(ReadAll(manager), (std::vector<std::string>{"A", "C"}));
    manager.close();
    manager.kill();
    relation().close();
  });
}

TEST_F(ViewTest, PrimingCopiesTheRangeIntoTheNewRecord) {
  RunView([&](ViewManager& manager) {
    SetPerson(0, "", "Smith");
    // The limit is taken now, while the buffer says Smith. The buffer is overwritten next to show
    // that priming uses the stored limit and clears the other fields.
    manager.add_range(manager.current_order().FREEELEMENT);
    SetPerson(9, "Ann", "Other");
    EXPECT_EQ(manager.prime_record(), 0);
    EXPECT_EQ(LastName(), "Smith");
    EXPECT_EQ(app::PEO.Id, 1);  // numbered and added by the file manager
    EXPECT_EQ(Clip(app::PEO.FirstName, sizeof app::PEO.FirstName), "");
    relation().cancel_auto_inc();
  });
}

// Range limits of every kind on the staff key (department, staff number).
class RangeTest : public DataTest {
 protected:
  // The manager is killed before the staff relation closes, and the dictionary is torn down last
  // because the view and the manager refer to its file and relation.
  void RunStaff(const std::function<void(ViewManager&, OrgDictionary&)>& body) {
    RunProgram([&] {
      OrgDictionary org;
      org.set_up(errors, 0, 0, 0, false);
      org.staff.relation.open();
      views::ViewFile view(OneFile(org.staff.file), "StaffView");
      ViewManager manager;
      manager.init(view, org.staff.relation);
      manager.add_sort_order(org.staff.file.keys[1]);
      body(manager, org);
      manager.kill();
      org.staff.relation.close();
      org.tear_down();
    });
  }
};

TEST_F(RangeTest, TheFreeElementFollowsTheRange) {
  RunStaff([&](ViewManager& manager, OrgDictionary& org) {
    // The free element is the first key component the range does not fix: department at position
    // 1, then staff number at 2, and 0 once both are fixed.
    EXPECT_EQ(manager.free_element_position(), 1);
    EXPECT_EQ(manager.free_element_label(), "STA:Dept");
    manager.add_range(org.staff.field(2));
    EXPECT_EQ(manager.free_element_position(), 2);
    EXPECT_EQ(manager.current_order().FREEELEMENT.address(), org.staff.field(1).address());
    manager.add_range(org.staff.field(1));
    EXPECT_EQ(manager.free_element_position(), 0);
    SortOrder& order = manager.current_order();
    order.RANGELIST.init();
    // The same field twice means a low and a high limit. Such a field is bounded but not fixed, so
    // the department stays the free element.
    order.RANGELIST.add_item(org.staff.field(2));
    order.RANGELIST.add_item(org.staff.field(2));
    order.LIMITTYPE = limit_type::kRange;
    EXPECT_EQ(manager.free_element_position(), 1);
  });
}

TEST_F(RangeTest, EveryKindOfLimitGivesItsFilterAndRefresh) {
  RunStaff([&](ViewManager& manager, OrgDictionary& org) {
    SortOrder& order = manager.current_order();
    StaffRecord& staff = org.staff.record;
    // Refills the range list from scratch. Items take the record's values at this moment, so the
    // record must be set before the call.
    const auto limit = [&](int type, std::vector<int> fields) {
      order.LIMITTYPE = static_cast<std::uint8_t>(type);
      order.RANGELIST.init();
      for (int field : fields) order.RANGELIST.add_item(org.staff.field(field));
    };

    staff.dept = 3, staff.id = 30;
    limit(limit_type::kCurrent, {2, 1});
    EXPECT_EQ(manager.filter_text(), "STA:Dept = 3 AND STA:Id = 30");

    limit(limit_type::kSingle, {2});
    EXPECT_FALSE(manager.apply_range());
    // A single limit follows the record: the stored 3 differs from 4, so apply_range takes the new
    // value and reports a change.
    staff.dept = 4;
    EXPECT_TRUE(manager.apply_range());
    EXPECT_EQ(manager.filter_text(), "STA:Dept = 4");

    // Low and high limits of the department.
    limit(limit_type::kRange, {2, 2});
    // Both items started at the record's 4. LIST counts from 0, so item 1 is the high limit, and
    // only that one is raised to 9.
    order.RANGELIST.LIST[1].RIGHT.ref().Assign(9);
    EXPECT_EQ(manager.filter_text(), "STA:Dept >= 4 AND STA:Dept <= 9");
    staff.dept = 5;
    EXPECT_TRUE(manager.apply_range());  // a new low value moves both limits
    EXPECT_EQ(manager.filter_text(), "STA:Dept >= 5 AND STA:Dept <= 5");
    EXPECT_FALSE(manager.apply_range());

    // A fixed department, then low and high staff numbers.
    limit(limit_type::kRange, {2, 1, 1});
    // Fields before the last two are compared for equality; the last two items bound the staff
    // number, from the record's 30 up to the 99 set here.
    order.RANGELIST.LIST[2].RIGHT.ref().Assign(99);
    EXPECT_EQ(manager.filter_text(), "STA:Dept = 5 AND STA:Id >= 30 AND STA:Id <= 99");

    limit(limit_type::kBuffered, {2});
    EXPECT_TRUE(manager.apply_range());  // the buffer starts cleared
    EXPECT_FALSE(manager.apply_range());
    // The record still holds department 5, yet the filter becomes 6: a buffered limit follows the
    // item's own value.
    order.RANGELIST.LIST[0].RIGHT.ref().Assign(6);
    EXPECT_TRUE(manager.apply_range());
    EXPECT_EQ(manager.filter_text(), "STA:Dept = 6");

    // The limit type decides, not the list: with no limit the item left in it adds nothing to the
    // text.
    limit(limit_type::kNone, {2});
    EXPECT_EQ(manager.filter_text(), "");
  });
}

}  // namespace
}  // namespace norvane::framework::testing
