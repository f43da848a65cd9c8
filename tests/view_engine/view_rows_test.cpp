// Views over a real people file give the rows a straightforward reference
// computation gives (filter every record, then sort), forwards and
// backwards, and start again after the end of their rows. Besides the
// generated people the file holds a few whose last names differ only in
// case or begin with characters that sort between the cases, so that the
// case-insensitive last-name key orders them apart from their plain order.
//
// The optimised build reads a file of 100,000 people, built once for the
// whole suite, with a representative part of the table of filters and
// orders; the debug and sanitizer builds, where a store read costs ten
// times as much, read 1,200 people with the whole table.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/view_engine/people_fixture.h"
#include "expr/convert.h"

namespace norvane::views::testing {
namespace {

#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr int kPeople = 100000;
#else
constexpr int kPeople = 1200;
#endif
constexpr bool kLargeFile = kPeople >= 100000;
// Identifier bounds for the filters: a twelfth of the people each.
constexpr int kTwelfth = kPeople / 12;

std::string Number(int value) { return std::to_string(value); }

// Last names in mixed case, and ones that begin with digits or with
// characters that sort after upper case and before lower case.
const char* const kMixedCaseNames[] = {
    "hall", "HALL", "Hall", "hAll", "Ha", "HA", "ha", "Hb", "[Bracket]", "_under", "`tick",
    "oz", "Oz", "OZZY", "P", "p", "Pa", "Zz", "zed", "van Dyke", "de la Cruz", "McDonald",
    "MACDONALD", "macdonald", "MIller", "miLLER", "SMITH", "smith", "10", "5", "42b",
    "\xe9lan", "\xc9LAN"};

// People with those names after the generated ones; their first names
// differ, so that no ORDER leaves ties among them.
std::vector<Person> MixedCasePeople(std::int32_t first_id) {
  std::vector<Person> people;
  for (const char* name : kMixedCaseNames) {
    const auto n = static_cast<std::int32_t>(people.size());
    people.push_back({first_id + n, "Case" + std::string(1, static_cast<char>('A' + n % 26)) +
                                        std::string(1, static_cast<char>('a' + n / 26)),
                      name, n % 3 == 0 ? "M" : "F"});
  }
  return people;
}

// The runtime's comparison of texts: by collating weight, blank padded.
int Collate(const std::string& a, const std::string& b) { return CollateCompare(a, b); }

// The order of the case-insensitive last-name key.
int CollateFolded(const std::string& a, const std::string& b) {
  return CollateCompare(ToLower(a), ToLower(b));
}

// kLast compares last names as their case-insensitive key orders them,
// kLastAsText as a sort compares them.
enum class Field { kId, kFirst, kLast, kLastAsText, kGender };
struct Term {
  Field field;
  bool descending = false;
};

int CompareField(const Person& a, const Person& b, Field field) {
  switch (field) {
    case Field::kId: return a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
    case Field::kFirst: return a.first.compare(b.first);
    case Field::kLast: return CollateFolded(a.last, b.last);
    case Field::kLastAsText: return Collate(a.last, b.last);
    case Field::kGender: return a.gender.compare(b.gender);
  }
  return 0;
}

int CompareByTerms(const Person& a, const Person& b, const std::vector<Term>& terms) {
  for (const Term& term : terms) {
    const int order = CompareField(a, b, term.field);
    if (order != 0) return term.descending ? -order : order;
  }
  return 0;
}

struct RowsCase {
  std::string filter;
  std::string order;
  std::function<bool(const Person&)> keep;
  std::vector<Term> terms;
  // The reference order is the view's exactly (ties in record order);
  // otherwise the view must hold the same rows in an order the terms allow.
  bool exact = true;
  // Read on the large file too: each kind of plan once.
  bool representative = false;
};

class ViewRowsTest : public ViewTest {
 protected:
  static void SetUpTestSuite() {
    directory_ = new ScratchDirectory();
    people_ = new PeopleFile(directory_->path() + "/PEOPLE");
    records_ = new std::vector<Person>(GeneratePeople(kPeople, 7));
    for (Person& person : MixedCasePeople(kPeople + 1)) records_->push_back(std::move(person));
    people_->Create(*records_);
  }
  static void TearDownTestSuite() {
    delete people_;
    delete records_;
    delete directory_;
  }
  void SetUp() override {
    ViewTest::SetUp();
    people_->BindFields();
    view_ = std::make_unique<ViewFile>(PeopleView(*people_), "PeopleView");
  }
  void TearDown() override {
    if (view_->state) Call(*view_, Operation::kCLOSE);
    view_.reset();
    ViewTest::TearDown();
  }

  void OpenView(const std::string& filter, const std::string& order) {
    // The people file in record order, as the program would leave it.
    Call(people_->file(), Operation::kSETfile);
    Call(*view_, Operation::kOPEN, {0x40});
    ASSERT_EQ(error(), 0);
    Call(*view_, Operation::kSET_PROPERTY, {0}, {std::to_string(drivers::prop::kOrder), order});
    ASSERT_EQ(error(), 0);
    Call(*view_, Operation::kSET_PROPERTY, {0}, {std::to_string(drivers::prop::kFilter), filter});
    ASSERT_EQ(error(), 0);
    Call(*view_, Operation::kSETview);
    ASSERT_EQ(error(), 0);
  }

  // Every row until the end, in one direction.
  std::vector<std::int32_t> ReadAll(Operation operation) {
    std::vector<std::int32_t> ids;
    while (Call(*view_, operation), error() == 0) ids.push_back(people_->Current().id);
    EXPECT_EQ(error(), 33);
    return ids;
  }

  // The next `count` rows (fewer when the rows end first).
  std::vector<std::int32_t> ReadSome(Operation operation, int count) {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < count && (Call(*view_, operation), error() == 0); ++i)
      ids.push_back(people_->Current().id);
    return ids;
  }

  static std::vector<Person> Reference(const RowsCase& c) {
    std::vector<Person> rows;
    std::copy_if(records_->begin(), records_->end(), std::back_inserter(rows), c.keep);
    std::stable_sort(rows.begin(), rows.end(), [&c](const Person& a, const Person& b) {
      return CompareByTerms(a, b, c.terms) < 0;
    });
    return rows;
  }

  static const Person& ById(std::int32_t id) {
    static std::vector<const Person*> index;
    if (index.empty()) {
      index.resize(records_->size() + 1);
      for (const Person& person : *records_) index[person.id] = &person;
    }
    return *index[id];
  }

  static ScratchDirectory* directory_;
  static PeopleFile* people_;
  static std::vector<Person>* records_;
  std::unique_ptr<ViewFile> view_;
};

ScratchDirectory* ViewRowsTest::directory_ = nullptr;
PeopleFile* ViewRowsTest::people_ = nullptr;
std::vector<Person>* ViewRowsTest::records_ = nullptr;

std::vector<std::int32_t> Ids(const std::vector<Person>& people) {
  std::vector<std::int32_t> ids;
  for (const Person& person : people) ids.push_back(person.id);
  return ids;
}

bool Any(const Person&) { return true; }

bool Female(const Person& p) { return p.gender == "F"; }
bool StartsWithMi(const Person& p) { return p.last.starts_with("Mi"); }
bool None(const Person&) { return false; }

// low <= last name < high, compared as the filter compares them.
std::function<bool(const Person&)> LastNameFrom(std::string low, std::string high) {
  return [=](const Person& p) { return Collate(p.last, low) >= 0 && Collate(p.last, high) < 0; };
}

const std::vector<RowsCase>& Cases() {
  constexpr bool kLarge = true;  // representative: read on the large file too
  static const std::vector<RowsCase> cases = {
      {"", "", Any, {}, true, kLarge},
      {"", "PEO:Id", Any, {{Field::kId}}},
      {"", "-PEO:Id", Any, {{Field::kId, true}}, true, kLarge},
      {"", "PEO:LastName", Any, {{Field::kLast}}},
      {"", "-PEO:LastName", Any, {{Field::kLast, true}}, false},
      {"", "PEO:LastName, PEO:FirstName", Any, {{Field::kLast}, {Field::kFirst}}, true, kLarge},
      {"", "-PEO:LastName,+PEO:FirstName", Any, {{Field::kLast, true}, {Field::kFirst}}, false},
      {"", "PEO:FirstName,-PEO:Id", Any, {{Field::kFirst}, {Field::kId, true}}, true, kLarge},
      {"PEO:Gender = 'F'", "PEO:LastName,PEO:Id", Female, {{Field::kLast}, {Field::kId}}},
      {"SUB(PEO:LastName, 1, 2) = 'Mi'", "", StartsWithMi, {}, false},
      {"SUB(PEO:LastName, 1, 2) = 'Mi'", "PEO:FirstName,PEO:Id", StartsWithMi,
       {{Field::kFirst}, {Field::kId}}, true, kLarge},
      {"PEO:Id >= " + Number(10 * kTwelfth) + " AND PEO:Id < " + Number(11 * kTwelfth),
       "PEO:FirstName",
       [](const Person& p) { return p.id >= 10 * kTwelfth && p.id < 11 * kTwelfth; },
       {{Field::kFirst}}, false, kLarge},
      {"PEO:Id > " + Number(kPeople - 10) + " OR PEO:Id < 5", "-PEO:Id",
       [](const Person& p) { return p.id > kPeople - 10 || p.id < 5; }, {{Field::kId, true}}},
      {"NOT (PEO:Id <= " + Number(9 * kTwelfth) + ") AND PEO:Gender = 'M'", "PEO:LastName",
       [](const Person& p) { return p.id > 9 * kTwelfth && p.gender == "M"; },
       {{Field::kLastAsText}}, false},
      {"UPPER(PEO:LastName) = 'SMITH'", "PEO:Id",
       [](const Person& p) { return ToUpper(p.last) == "SMITH"; }, {{Field::kId}}, true, kLarge},
      {"PEO:LastName = 'Jones' AND PEO:Gender = 'F'", "-PEO:Id",
       [](const Person& p) { return p.last == "Jones" && Female(p); }, {{Field::kId, true}}},
      {"PEO:FirstName = 'Emma'", "-PEO:LastName,PEO:FirstName,PEO:Id",
       [](const Person& p) { return p.first == "Emma"; },
       {{Field::kLast, true}, {Field::kFirst}, {Field::kId}}, true, kLarge},
      {"PEO:Id = = 3", "PEO:Id", Any, {{Field::kId}}},  // does not parse: no filter
      {"PEO:Id < 0", "PEO:LastName", [](const Person&) { return false; }, {{Field::kLast}}},
      {"1 = 2", "PEO:Id", [](const Person&) { return false; }, {{Field::kId}}},
      {"1 = 1 AND PEO:Gender = 'F'", "PEO:Id", Female, {{Field::kId}}},
      // Inequalities on the case-insensitive last-name key.
      {"PEO:Gender = 'F' AND PEO:LastName >= 'H' AND PEO:LastName < 'P'", "PEO:LastName",
       [](const Person& p) { return Female(p) && LastNameFrom("H", "P")(p); }, {{Field::kLast}},
       true, kLarge},
      {"PEO:LastName >= 'H' AND PEO:LastName < 'P'", "-PEO:LastName", LastNameFrom("H", "P"),
       {{Field::kLast, true}}, false, kLarge},
      {"PEO:LastName >= 'h'", "-PEO:LastName",
       [](const Person& p) { return Collate(p.last, "h") >= 0; }, {{Field::kLast, true}}, false},
      {"PEO:LastName > 'Smith' AND PEO:LastName <= 'van Dyke'", "PEO:Id",
       [](const Person& p) { return Collate(p.last, "Smith") > 0 && Collate(p.last, "van Dyke") <= 0; },
       {{Field::kId}}},
      {"'M' > PEO:LastName", "PEO:LastName,PEO:Id",
       [](const Person& p) { return Collate(p.last, "M") < 0; }, {{Field::kLast}, {Field::kId}}},
      {"NOT (PEO:LastName < 'Mc')", "PEO:LastName",
       [](const Person& p) { return Collate(p.last, "Mc") >= 0; }, {{Field::kLast}}},
      {"PEO:LastName >= 'Ha' AND PEO:LastName < 'Hb'", "PEO:LastName", LastNameFrom("Ha", "Hb"),
       {{Field::kLast}}},
      {"PEO:LastName >= 'Smith' AND PEO:LastName <= 'Smith'", "PEO:LastName",
       [](const Person& p) { return p.last == "Smith"; }, {{Field::kLast}}},
      {"SUB(PEO:LastName, 1, 2) = 'Ha'", "-PEO:LastName",
       [](const Person& p) { return p.last.starts_with("Ha"); }, {{Field::kLast, true}}, false},
      {"PEO:LastName >= 'a' AND PEO:LastName <= 'Z'", "PEO:LastName", None, {{Field::kLast}}},
      {"PEO:LastName >= 'P' AND PEO:LastName < 'H'", "-PEO:LastName", None,
       {{Field::kLast, true}}},
      // Compared with a number, the names compare as numbers: no key range.
      {"PEO:LastName >= 5", "PEO:LastName",
       [](const Person& p) { return TextToReal(p.last) >= 5; }, {{Field::kLast}}},
  };
  return cases;
}

TEST_F(ViewRowsTest, FiltersAndOrdersGiveTheReferenceRows) {
  for (const RowsCase& c : Cases()) {
    if (kLargeFile && !c.representative) continue;
    SCOPED_TRACE("filter '" + c.filter + "' order '" + c.order + "'");
    OpenView(c.filter, c.order);
    const std::vector<std::int32_t> forward = ReadAll(Operation::kNEXT);
    const std::vector<Person> reference = Reference(c);
    if (c.exact) {
      EXPECT_EQ(forward, Ids(reference));
    } else {
      std::vector<std::int32_t> sorted = forward, expected = Ids(reference);
      std::sort(sorted.begin(), sorted.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(sorted, expected);
      for (std::size_t i = 1; i < forward.size(); ++i)
        ASSERT_LE(CompareByTerms(ById(forward[i - 1]), ById(forward[i]), c.terms), 0) << i;
    }
    // After the end of the rows the view starts again: backwards from the last.
    std::vector<std::int32_t> backward = ReadAll(Operation::kPREVIOUS);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
    Call(*view_, Operation::kCLOSE);
  }
}

TEST_F(ViewRowsTest, NextAfterTheEndStartsAgainAndClearsTheBuffers) {
  OpenView("PEO:Id <= 3", "PEO:Id");
  EXPECT_EQ(ReadAll(Operation::kNEXT), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(people_->Current().id, 0);
  EXPECT_EQ(people_->Current().last, "");
  Call(*view_, Operation::kNEXT);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(people_->Current().id, 1);
}

TEST_F(ViewRowsTest, TurningMidwayContinuesFromTheCurrentRow) {
  for (const char* order : {"", "PEO:Id", "PEO:FirstName,PEO:Id", "PEO:LastName,PEO:FirstName"}) {
    SCOPED_TRACE(order);
    OpenView("PEO:Gender = 'M'", order);
    const std::vector<std::int32_t> all = ReadSome(Operation::kNEXT, 150);
    ASSERT_EQ(all.size(), 150u);
    for (int i = 0; i < 100; ++i) Call(*view_, Operation::kPREVIOUS);
    EXPECT_EQ(people_->Current().id, all[49]);
    Call(*view_, Operation::kNEXT);
    EXPECT_EQ(people_->Current().id, all[50]);
    Call(*view_, Operation::kCLOSE);
  }
}

TEST_F(ViewRowsTest, KeyRangeReadsOnlyTheRowsInsideIt) {
  struct RangeCase {
    std::string filter;
    std::function<bool(const Person&)> keep;
    // The rows inside the range where it holds more than the filter keeps:
    // on the case-insensitive key, every case of the names kept.
    std::function<bool(const Person&)> inside = nullptr;
  };
  auto folded_initial = [](char first, char last) {
    return [=](const Person& p) {
      const char initial = static_cast<char>(ToLower(static_cast<unsigned char>(p.last[0])));
      return initial >= first && initial <= last;
    };
  };
  const RangeCase cases[] = {
      {"SUB(PEO:LastName, 1, 2) = 'Mi'", StartsWithMi,
       [](const Person& p) { return ToLower(p.last).starts_with("mi"); }},
      {"PEO:LastName = 'Wilson'", [](const Person& p) { return p.last == "Wilson"; }},
      {"PEO:Id >= " + Number(5 * kTwelfth) + " AND PEO:Id <= " + Number(6 * kTwelfth),
       [](const Person& p) { return p.id >= 5 * kTwelfth && p.id <= 6 * kTwelfth; }},
      {"PEO:Id > " + Number(11 * kTwelfth), [](const Person& p) { return p.id > 11 * kTwelfth; }},
      // Upper-case H to O, read as h to o: not the names that begin with p
      // or with characters between the cases.
      {"PEO:LastName >= 'H' AND PEO:LastName < 'P'", LastNameFrom("H", "P"),
       folded_initial('h', 'o')},
      // Lower-case bounds: the names that begin with "ha" in any case.
      {"PEO:LastName >= 'ha' AND PEO:LastName < 'hb'", LastNameFrom("ha", "hb"),
       [](const Person& p) { return ToLower(p.last).starts_with("ha"); }},
      {"PEO:LastName >= 'P' AND PEO:LastName < 'H'", None},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.filter);
    const auto kept = std::count_if(records_->begin(), records_->end(), c.keep);
    const auto inside = c.inside ? std::count_if(records_->begin(), records_->end(), c.inside) : kept;
    for (Operation direction : {Operation::kNEXT, Operation::kPREVIOUS}) {
      OpenView(c.filter, "");
      AllOperationCounts().clear();
      EXPECT_EQ(static_cast<std::int64_t>(ReadAll(direction).size()), kept);
      // The rows inside, one read past the range's end, one before its start at most.
      EXPECT_LE(StoreReads(people_->file()), inside + 2);
      Call(*view_, Operation::kCLOSE);
    }
  }
}

const char* const kPositionOrders[] = {"", "PEO:Id", "-PEO:LastName", "PEO:FirstName,PEO:Id",
                                       "PEO:LastName,PEO:FirstName"};

TEST_F(ViewRowsTest, ResetContinuesAfterThePositionAndRegetReadsItAgain) {
  for (const char* order : kPositionOrders) {
    SCOPED_TRACE(order);
    OpenView("PEO:Gender = 'F'", order);
    std::vector<std::int32_t> all = ReadSome(Operation::kNEXT, 100);
    std::string position;
    Call(*view_, Operation::kPOSITIONfile, {}, {}, &position);
    ASSERT_EQ(error(), 0);
    for (std::int32_t id : ReadSome(Operation::kNEXT, 10)) all.push_back(id);
    ASSERT_EQ(all.size(), 110u);

    Call(*view_, Operation::kRESETfile, {}, {position});
    ASSERT_EQ(error(), 0);
    EXPECT_EQ(ReadSome(Operation::kNEXT, 10),
              std::vector<std::int32_t>(all.begin() + 100, all.end()));

    Call(*view_, Operation::kREGETfile, {}, {position});
    ASSERT_EQ(error(), 0);
    EXPECT_EQ(people_->Current().id, all[99]);
    Call(*view_, Operation::kNEXT);
    EXPECT_EQ(people_->Current().id, all[100]);

    Call(*view_, Operation::kRESETfile, {}, {position});
    Call(*view_, Operation::kPREVIOUS);
    EXPECT_EQ(people_->Current().id, all[98]);

    // A position record cut short.
    Call(*view_, Operation::kRESETfile, {}, {position.substr(0, position.size() - 1)});
    EXPECT_EQ(error(), 81);
    Call(*view_, Operation::kCLOSE);
  }
}

// A page read: one INVIEW/ENDVIEW on the file for the whole series, and
// each read answering the position that POSITION gives for its row, in
// either direction and through the file's own order, its keys and sorts.
TEST_F(ViewRowsTest, PageReadsShareOneScopeAndAnswerTheirRowsPositions) {
  for (const char* order : kPositionOrders) {
    SCOPED_TRACE(order);
    OpenView("PEO:Gender = 'F'", order);
    std::map<Operation, int>& counts = OperationCounts(people_->file());
    const int scopes = counts[Operation::kINVIEW], ends = counts[Operation::kENDVIEW];
    Call(*view_, Operation::kINVIEW);
    for (const Operation direction : {Operation::kNEXT, Operation::kNEXT, Operation::kPREVIOUS}) {
      for (int row = 0; row < 25; ++row) {
        std::string answered, position;
        Call(*view_, direction, {drivers::kReadWithPosition}, {}, &answered);
        ASSERT_EQ(error(), 0);
        Call(*view_, Operation::kPOSITIONfile, {}, {}, &position);
        ASSERT_EQ(answered, position) << row;
      }
    }
    EXPECT_EQ(counts[Operation::kINVIEW], scopes + 1);
    EXPECT_EQ(counts[Operation::kENDVIEW], ends);
    Call(*view_, Operation::kENDVIEW);
    EXPECT_EQ(counts[Operation::kENDVIEW], ends + 1);
    // A scope left open ends with the view.
    Call(*view_, Operation::kINVIEW);
    Call(*view_, Operation::kCLOSE);
    EXPECT_EQ(counts[Operation::kENDVIEW], ends + 2);
  }
}

TEST_F(ViewRowsTest, ResetToTheFileContinuesAfterItsRecord) {
  for (const char* order : kPositionOrders) {
    SCOPED_TRACE(order);
    OpenView("PEO:Gender = 'M'", order);
    const std::vector<std::int32_t> all = ReadSome(Operation::kNEXT, 51);
    ASSERT_EQ(all.size(), 51u);
    Call(*view_, Operation::kSETview);
    ReadSome(Operation::kNEXT, 50);
    Call(*view_, Operation::kRESETviewfile);
    ASSERT_EQ(error(), 0);
    Call(*view_, Operation::kNEXT);
    ASSERT_EQ(error(), 0);
    EXPECT_EQ(people_->Current().id, all[50]);
    Call(*view_, Operation::kCLOSE);
  }
}

TEST_F(ViewRowsTest, SetWithValuesStartsAtTheFirstRowNotBeforeThem) {
  struct SetCase {
    const char* order;
    std::vector<Term> terms;
    int values;
  };
  const SetCase cases[] = {
      {"PEO:LastName,PEO:FirstName", {{Field::kLast}, {Field::kFirst}}, 1},
      {"PEO:LastName,PEO:FirstName", {{Field::kLast}, {Field::kFirst}}, 2},
      {"-PEO:LastName,PEO:FirstName,PEO:Id",
       {{Field::kLast, true}, {Field::kFirst}, {Field::kId}},
       2},
      {"PEO:FirstName,PEO:Id", {{Field::kFirst}, {Field::kId}}, 2},
      {"PEO:Id", {{Field::kId}}, 1},
  };
  const Person& probe = (*records_)[345];
  for (const SetCase& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " with " + std::to_string(c.values));
    const std::vector<Term> leading(c.terms.begin(), c.terms.begin() + c.values);
    RowsCase all{"", c.order, Any, c.terms};
    const std::vector<Person> reference = Reference(all);
    for (Operation direction : {Operation::kNEXT, Operation::kPREVIOUS}) {
      OpenView("", c.order);
      people_->Fill(probe);
      Call(*view_, Operation::kSETview, {c.values});
      Call(*view_, direction);
      ASSERT_EQ(error(), 0);
      const Person got = people_->Current();
      if (direction == Operation::kNEXT) {
        auto first = std::find_if(reference.begin(), reference.end(), [&](const Person& p) {
          return CompareByTerms(p, probe, leading) >= 0;
        });
        EXPECT_EQ(got.id, first->id);
      } else {
        auto last = std::find_if(reference.rbegin(), reference.rend(), [&](const Person& p) {
          return CompareByTerms(p, probe, leading) <= 0;
        });
        EXPECT_EQ(got.id, last->id);
      }
      Call(*view_, Operation::kCLOSE);
    }
  }
}

TEST_F(ViewRowsTest, SortAboveTheMemoryLimitSpillsAndTheFilesGoAtClose) {
  ScratchDirectory temporary;
  TemporaryDirectoryOverride override_temporary(temporary);
  // The sorted rows come to several times the memory limit: on the large
  // file by their number, on the small one by a 900-character value each
  // (blanks after the name, which sort as the blank-padded name).
  OpenView("", kLargeFile ? "PEO:FirstName, -PEO:Id" : "PEO:FirstName & ALL(' ', 900), -PEO:Id");
  Call(*view_, Operation::kNEXT);
  ASSERT_EQ(error(), 0);
  EXPECT_GT(EntriesIn(temporary), 0u);
  std::vector<std::int32_t> rows{people_->Current().id};
  for (std::int32_t id : ReadAll(Operation::kNEXT)) rows.push_back(id);
  EXPECT_EQ(rows, Ids(Reference({"", "", Any, {{Field::kFirst}, {Field::kId, true}}})));
  Call(*view_, Operation::kNEXT);
  Call(*view_, Operation::kCLOSE);
  EXPECT_EQ(EntriesIn(temporary), 0u);
}

TEST_F(ViewRowsTest, KeysServeTheOrderAsFarAsTheyCanAndSortingTheRest) {
  struct PlanCase {
    const char* order;
    bool sorts;
  };
  const PlanCase cases[] = {{"-PEO:LastName", false},     {"PEO:Id", false},
                            {"UPPER(PEO:LastName)", false}, {"PEO:LastName,PEO:FirstName", true},
                            {"PEO:FirstName", true},        {"PEO:Gender,PEO:Id", true}};
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.order);
    OpenView("", c.order);
    AllOperationCounts().clear();
    constexpr int kRows = 3;
    EXPECT_EQ(ReadSome(Operation::kNEXT, kRows).size(), static_cast<std::size_t>(kRows));
    // A sort reads each row it serves again from its saved position.
    EXPECT_EQ(OperationCounts(people_->file())[Operation::kREGETfile] +
                  OperationCounts(people_->file())[Operation::kREGETkey],
              c.sorts ? kRows : 0);
    Call(*view_, Operation::kCLOSE);
  }
}

TEST_F(ViewRowsTest, SkipMovesOverRowsInEitherDirection) {
  OpenView("PEO:Gender = 'F'", "PEO:FirstName,PEO:Id");
  const std::vector<std::int32_t> all =
      Ids(Reference({"", "", Female, {{Field::kFirst}, {Field::kId}}}));
  Call(*view_, Operation::kSKIP, {40});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(people_->Current().id, all[39]);
  Call(*view_, Operation::kSKIP, {-10});
  EXPECT_EQ(people_->Current().id, all[29]);
  Call(*view_, Operation::kSKIP, {static_cast<std::int64_t>(all.size())});
  EXPECT_EQ(error(), 33);
}

TEST_F(ViewRowsTest, SortingIsConfinedToGroupsOfEqualKeyValues) {
  // The last-name key delivers the first term: the first row comes from
  // sorting the first group of equal last names alone.
  const std::string first_last_name =
      std::min_element(records_->begin(), records_->end(), [](const Person& a, const Person& b) {
        return CompareField(a, b, Field::kLast) < 0;
      })->last;
  const auto first_group = std::count_if(records_->begin(), records_->end(), [&](const Person& p) {
    return CollateFolded(p.last, first_last_name) == 0;
  });
  OpenView("", "PEO:LastName,PEO:FirstName");
  AllOperationCounts().clear();
  Call(*view_, Operation::kNEXT);
  EXPECT_EQ(people_->Current().last, first_last_name);
  // The group's rows and the one after it.
  EXPECT_EQ(StoreReads(people_->file()), first_group + 1);
  Call(*view_, Operation::kCLOSE);
  // No key delivers the first term: all rows are sorted at once.
  OpenView("", "PEO:FirstName,PEO:LastName");
  AllOperationCounts().clear();
  Call(*view_, Operation::kNEXT);
  EXPECT_EQ(StoreReads(people_->file()), static_cast<int>(records_->size()) + 1);
}

TEST_F(ViewRowsTest, EachThreadHasItsOwnStateOfAView) {
  OpenView("PEO:Gender = 'F'", "PEO:Id");
  std::string other_filter, other_order;
  std::thread other([&] {
    Call(*view_, Operation::kSET_PROPERTY, {0}, {std::to_string(drivers::prop::kFilter), "PEO:Id = 1"});
    Call(*view_, Operation::kGET_PROPERTY, {0}, {std::to_string(drivers::prop::kFilter)}, &other_filter);
    Call(*view_, Operation::kGET_PROPERTY, {0}, {std::to_string(drivers::prop::kOrder)}, &other_order);
  });
  other.join();
  EXPECT_EQ(other_filter, "PEO:Id = 1");
  EXPECT_EQ(other_order, "");
  std::string filter;
  Call(*view_, Operation::kGET_PROPERTY, {0}, {std::to_string(drivers::prop::kFilter)}, &filter);
  EXPECT_EQ(filter, "PEO:Gender = 'F'");
}

TEST_F(ViewRowsTest, RecordsCountsTheRowsWhenNothingFiltersThem) {
  OpenView("", "PEO:Id");
  EXPECT_EQ(Call(*view_, Operation::kRECORDSfile), static_cast<std::int32_t>(records_->size()));
  Call(*view_, Operation::kCLOSE);
  OpenView("PEO:Gender = 'M'", "");
  EXPECT_EQ(Call(*view_, Operation::kRECORDSfile), -1);
}

TEST_F(ViewRowsTest, FileSetToAKeyBeforeOpeningGivesTheOrderUnlessAnOrderIsSet) {
  Call(people_->file(), Operation::kSETkey, {}, {}, nullptr, &people_->key(1));
  Call(*view_, Operation::kOPEN, {0x40});
  Call(*view_, Operation::kSETview);
  EXPECT_EQ(ReadAll(Operation::kNEXT), Ids(Reference({"", "", Any, {{Field::kLast}}})));
  Call(*view_, Operation::kSET_PROPERTY, {0}, {std::to_string(drivers::prop::kOrder), "-PEO:Id"});
  EXPECT_EQ(ReadAll(Operation::kNEXT), Ids(Reference({"", "", Any, {{Field::kId, true}}})));
}

}  // namespace
}  // namespace norvane::views::testing
