// Views over two files: key and expression joins, inner and outer, filters
// on either file, positions through a join; and the view's properties,
// errors and the operations it hands to its primary file.

#include <gtest/gtest.h>

#include <memory>

#include "tests/view_engine/people_fixture.h"

namespace norvane::views::testing {
namespace {

// A table of gender codes and names: GEN:Code STRING(1), GEN:Name
// STRING(10), with or without a unique key GEN:KeyCode on the code.
class GenderFile {
 public:
  GenderFile(const std::string& path, bool keyed) : name_(path) {
    using drivers::FieldDeclaration;
    using drivers::FieldType;
    file_.driver = CountingEntry;
    file_.name = drivers::Text(name_.c_str());
    file_.attributes = drivers::kDeclCreate;
    file_.record_length = 11;
    // The group spans both strings, 1 + 10 = 11 bytes, which must match record_length and the size
    // of record_. Counted from 1 with the group, GEN:Code is field 2, the number the key below
    // uses.
    file_.fields = {FieldDeclaration{FieldType::kGroup, 0, 11, "GEN:Record", "", "", {}, 2},
                    FieldDeclaration{FieldType::kString, 0, 1, "GEN:Code", "", "", {}},
                    FieldDeclaration{FieldType::kString, 1, 10, "GEN:Name", "", "", {}}};
    if (keyed)
      file_.keys = {drivers::KeyDeclaration{"GEN:KeyCode", "", drivers::kKeyDeclNoCase, {2}}};
    // The declaration points into this object, so a GenderFile must stay where it was built; a
    // copy would still use the first one's buffer.
    file_.record = record_;
  }
  ~GenderFile() {
    if (file_.state) Call(file_, Operation::kDESTROY);
  }
  // Adds each row through the record buffer and leaves the file open for the view. The assertions
  // end only this helper, not the test that called it.
  void Create(const std::vector<std::pair<std::string, std::string>>& genders) {
    Call(file_, Operation::kCREATE);
    ASSERT_EQ(error(), 0);
    Call(file_, Operation::kOPEN, {0x42});
    for (const auto& [code, name] : genders) {
      SetText(record_, 1, code);
      SetText(record_ + 1, 10, name);
      Call(file_, Operation::kADD);
      ASSERT_EQ(error(), 0);
    }
  }
  // The names refer to the record buffer itself, so an expression sees whichever row was loaded
  // last.
  void BindFields() {
    BIND("GEN:Code", ValueRef(VarType::kString, record_, 1));
    BIND("GEN:Name", ValueRef(VarType::kString, record_ + 1, 10));
  }
  std::string Name() const { return Clip(record_ + 1, 10); }
  drivers::FileDeclaration& file() { return file_; }

 private:
  std::string name_;
  drivers::FileDeclaration file_;
  char record_[11] = {};
};

constexpr int kPeople = 60;
constexpr int kGenderField = 5;  // PEO:Gender, counted from 1 after the record group

// SetUp fills the people file but only binds the gender names. Each test creates the gender rows
// it needs and then calls MakeView, so that it decides which people find a match.
class ViewJoinTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    records_ = GeneratePeople(kPeople, 11);
    people_.Create(records_);
    people_.BindFields();
    genders_.BindFields();
  }
  // The view's nodes point to the file declarations, so the view is closed and dropped while both
  // files still exist.
  void TearDown() override {
    if (view_ && view_->state) Call(*view_, Operation::kCLOSE);
    view_.reset();
    ViewTest::TearDown();
  }

  // People joined to their gender through the gender key or by an expression.
  void MakeView(bool inner, bool by_expression, const std::string& filter = "") {
    ViewDeclaration declaration = PeopleView(people_);
    ViewNode gender;
    gender.file = &genders_.file();
    gender.inner = inner;
    if (by_expression) {
      gender.join.expression = "GEN:Code = PEO:Gender";
    } else {
      // The join pairs PEO:Gender with the key's single component. This needs a GenderFile built
      // with its key, as genders_ is; an unkeyed one has no keys[0].
      gender.join.key = &genders_.file().keys[0];
      gender.join.parent_fields = {kGenderField};
    }
    declaration.primary.joins.push_back(std::move(gender));
    declaration.filter = filter;
    // Replaces any earlier view, so a test that calls MakeView again closes the old one first.
    view_ = std::make_unique<ViewFile>(std::move(declaration), "PeopleGenders");
    Call(*view_, Operation::kOPEN, {0x42});
    ASSERT_EQ(error(), 0);
    Call(*view_, Operation::kSETview);
  }

  // (id, gender name) of every row, in one direction.
  std::vector<std::pair<std::int32_t, std::string>> ReadAll(Operation operation) {
    // Any error ends the loop; the check for 33 afterwards tells the end of the rows from a real
    // failure.
    std::vector<std::pair<std::int32_t, std::string>> rows;
    while (Call(*view_, operation), error() == 0)
      rows.emplace_back(people_.Current().id, genders_.Name());
    EXPECT_EQ(error(), 33);
    return rows;
  }

  // Builds the rows in the order the people were added, which is how a view without an ORDER
  // delivers them. The text for women is "" where the join finds no match, and is not used when
  // they are left out.
  std::vector<std::pair<std::int32_t, std::string>> Expected(bool keep_women, const char* woman) {
    std::vector<std::pair<std::int32_t, std::string>> rows;
    for (const Person& person : records_) {
      if (person.gender == "M") rows.emplace_back(person.id, "Male");
      else if (keep_women) rows.emplace_back(person.id, woman);
    }
    return rows;
  }

  // The directory is declared first because both file paths are built from it, and it is therefore
  // destroyed last.
  ScratchDirectory directory_;
  PeopleFile people_{directory_.path() + "/PEOPLE"};
  GenderFile genders_{directory_.path() + "/GENDER", true};
  std::vector<Person> records_;
  std::unique_ptr<ViewFile> view_;
};

TEST_F(ViewJoinTest, OuterJoinGivesOneClearedRowForAParentWithoutMatch) {
  genders_.Create({{"M", "Male"}});
  MakeView(false, false);
  const auto forward = ReadAll(Operation::kNEXT);
  EXPECT_EQ(forward, Expected(true, ""));
  // No SETview is needed here: the forward read ended past the last row, so PREVIOUS begins with
  // that row.
  auto backward = ReadAll(Operation::kPREVIOUS);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, forward);
}

TEST_F(ViewJoinTest, InnerJoinSkipsAParentWithoutMatch) {
  genders_.Create({{"M", "Male"}});
  for (bool by_expression : {false, true}) {
    SCOPED_TRACE(by_expression ? "expression join" : "key join");
    MakeView(true, by_expression);
    EXPECT_EQ(ReadAll(Operation::kNEXT), Expected(false, ""));
    Call(*view_, Operation::kCLOSE);
  }
}

TEST_F(ViewJoinTest, EveryParentMeetsItsMatchingRow) {
  genders_.Create({{"F", "Female"}, {"M", "Male"}});
  for (bool by_expression : {false, true}) {
    MakeView(true, by_expression);
    EXPECT_EQ(ReadAll(Operation::kNEXT), Expected(true, "Female"));
    Call(*view_, Operation::kCLOSE);
  }
}

TEST_F(ViewJoinTest, FilterOnAnOuterJoinedFileTestsTheJoinedRows) {
  genders_.Create({{"M", "Male"}});
  MakeView(false, false, "GEN:Name = 'Male'");
  EXPECT_EQ(ReadAll(Operation::kNEXT), Expected(false, ""));
  Call(*view_, Operation::kCLOSE);
  // A cleared row passes this filter, so the women remain. If the filter instead limited which
  // gender rows are read, every man would lose his match and come out as a cleared row too.
  MakeView(false, false, "GEN:Name = ''");
  auto women = Expected(true, "");
  std::erase_if(women, [](const auto& row) { return row.second == "Male"; });
  EXPECT_EQ(ReadAll(Operation::kNEXT), women);
}

TEST_F(ViewJoinTest, ConditionOnTheParentIsDecidedBeforeTheChildIsRead) {
  genders_.Create({{"F", "Female"}, {"M", "Male"}});
  MakeView(true, false, "PEO:Id <= 10 AND GEN:Name <> ''");
  Call(*view_, Operation::kSET_PROPERTY, {0}, {std::to_string(drivers::prop::kOrder), "PEO:Id"});
  // Counting starts here, so that reads made while filling and opening the files are left out. Ten
  // rows may then cost at most eleven reads of people, one more than the rows delivered.
  AllOperationCounts().clear();
  const auto rows = ReadAll(Operation::kNEXT);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front().first, 1);
  EXPECT_LE(StoreReads(people_.file()), 11);  // the people file's reads: its key range only
}

TEST_F(ViewJoinTest, FileWithoutAKeyForTheJoinIsSortedOnceAndSearched) {
  GenderFile unkeyed(directory_.path() + "/CODES", false);
  // No person has the code X, so the inner join must not deliver that row. The exact read count
  // below rules out a scan for each parent: 60 people times 3 rows would be 180 reads.
  unkeyed.Create({{"M", "Male"}, {"F", "Female"}, {"X", "Other"}});
  // SetUp bound the same names to genders_; the join expression needs them to refer to this file's
  // buffer.
  unkeyed.BindFields();
  ViewDeclaration declaration = PeopleView(people_);
  ViewNode gender;
  gender.file = &unkeyed.file();
  gender.inner = true;
  gender.join.expression = "GEN:Code = PEO:Gender";
  declaration.primary.joins.push_back(std::move(gender));
  view_ = std::make_unique<ViewFile>(std::move(declaration), "PeopleCodes");
  Call(*view_, Operation::kOPEN, {0x42});
  Call(*view_, Operation::kSETview);
  std::vector<std::pair<std::int32_t, std::string>> rows;
  while (Call(*view_, Operation::kNEXT), error() == 0)
    rows.emplace_back(people_.Current().id, unkeyed.Name());
  EXPECT_EQ(rows, Expected(true, "Female"));
  // Read once in record order, then only its matching rows by position.
  EXPECT_EQ(StoreReads(unkeyed.file()), 4);

  // Positions through the sorted file.
  Call(*view_, Operation::kSETview);
  // Five steps stop on rows[4], whose position is saved, and one more moves on to rows[5]. RESET
  // goes back to the saved place without delivering a row, so NEXT gives rows[5] again and two
  // PREVIOUS calls give rows[4] and rows[3].
  for (int i = 0; i < 5; ++i) Call(*view_, Operation::kNEXT);
  std::string position;
  Call(*view_, Operation::kPOSITIONfile, {}, {}, &position);
  Call(*view_, Operation::kNEXT);
  Call(*view_, Operation::kRESETfile, {}, {position});
  Call(*view_, Operation::kNEXT);
  EXPECT_EQ(std::make_pair(people_.Current().id, unkeyed.Name()), rows[5]);
  Call(*view_, Operation::kPREVIOUS);
  Call(*view_, Operation::kPREVIOUS);
  EXPECT_EQ(std::make_pair(people_.Current().id, unkeyed.Name()), rows[3]);
}

TEST_F(ViewJoinTest, PositionsThroughAnOuterJoin) {
  genders_.Create({{"M", "Male"}});
  MakeView(false, false);
  const auto all = ReadAll(Operation::kNEXT);
  for (std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{30}}) {
    Call(*view_, Operation::kSETview);
    // The loop runs at + 1 times, so the view stands on all[at]. The largest value, 30, still
    // leaves a following row among the 60.
    for (std::size_t i = 0; i <= at; ++i) Call(*view_, Operation::kNEXT);
    std::string position;
    Call(*view_, Operation::kPOSITIONfile, {}, {}, &position);
    ASSERT_EQ(error(), 0);
    Call(*view_, Operation::kNEXT);
    // Unlike RESET, REGET loads the saved row itself, which is checked before any further read.
    // The NEXT after it must go on from there, not from the row read in between.
    Call(*view_, Operation::kREGETfile, {}, {position});
    ASSERT_EQ(error(), 0);
    EXPECT_EQ(std::make_pair(people_.Current().id, genders_.Name()), all[at]);
    Call(*view_, Operation::kNEXT);
    EXPECT_EQ(std::make_pair(people_.Current().id, genders_.Name()), all[at + 1]);
  }
}

TEST_F(ViewJoinTest, PropertiesDescribeTheFilesFieldsOrderAndFilter) {
  genders_.Create({{"M", "Male"}});
  MakeView(false, false);
  std::string text;
  auto get = [&](int code, std::int64_t index) {
    Call(*view_, Operation::kGET_PROPERTY, {index}, {std::to_string(code)}, &text);
    EXPECT_EQ(error(), 0);
    return text;
  };
  auto set = [&](int code, const std::string& value) {
    Call(*view_, Operation::kSET_PROPERTY, {0}, {std::to_string(code), value});
    return error();
  };
  EXPECT_EQ(get(drivers::prop::kFileCount, 0), "2");
  EXPECT_EQ(get(drivers::prop::kFile, 1), FileReferenceText(people_.file()));
  EXPECT_EQ(get(drivers::prop::kFile, 2), FileReferenceText(genders_.file()));
  EXPECT_EQ(get(drivers::prop::kFieldCount, 0), "8");
  // The number counts within the field's own file, not within the view: the view's seventh field
  // is number 2 of the gender file.
  EXPECT_EQ(get(drivers::prop::kFieldNumber, 7), "2");
  EXPECT_EQ(get(drivers::prop::kFieldFile, 7), FileReferenceText(genders_.file()));

  EXPECT_EQ(set(drivers::prop::kOrder, "PEO:LastName, -PEO:Id"), 0);
  EXPECT_EQ(get(drivers::prop::kOrder, 0), "PEO:LastName, -PEO:Id");
  // Index 0 gives the whole ORDER text; a higher index gives one term, counted from 1, with its
  // sign.
  EXPECT_EQ(get(drivers::prop::kOrder, 2), "-PEO:Id");
  // The order values below are taken from the current row, so one has to be fetched first.
  Call(*view_, Operation::kNEXT);
  const Person first = people_.Current();
  // The value keeps the field's full width of 30, blanks included. The minus sign of the second
  // term affects only the sorting, so its value is the plain id.
  EXPECT_EQ(get(drivers::prop::kOrderValue, 1), first.last + std::string(30 - first.last.size(), ' '));
  EXPECT_EQ(get(drivers::prop::kOrderValue, 2), std::to_string(first.id));

  EXPECT_EQ(set(drivers::prop::kFilter, "PEO:Gender = 'M'"), 0);
  EXPECT_EQ(get(drivers::prop::kFilter, 0), "PEO:Gender = 'M'");
}

TEST_F(ViewJoinTest, UnboundNamesAndUnsupportedOperationsFail) {
  genders_.Create({{"M", "Male"}});
  MakeView(false, false);
  Call(*view_, Operation::kSET_PROPERTY, {0}, {std::to_string(drivers::prop::kFilter), "PEO:Nobody = 1"});
  EXPECT_EQ(error(), 801);
  // The failed filter stays in force, so the fetch reports the same error until an empty filter
  // replaces it.
  Call(*view_, Operation::kNEXT);
  EXPECT_EQ(error(), 801);
  Call(*view_, Operation::kSET_PROPERTY, {0}, {std::to_string(drivers::prop::kFilter), ""});
  Call(*view_, Operation::kNEXT);
  EXPECT_EQ(error(), 0);
  Call(*view_, Operation::kGETfilekey, {}, {}, nullptr, &people_.key(0));
  EXPECT_EQ(error(), 80);
  Call(*view_, Operation::kADD);
  EXPECT_EQ(error(), 80);
}

TEST_F(ViewJoinTest, ChangesGoToThePrimaryFile) {
  genders_.Create({{"M", "Male"}});
  MakeView(false, false, "PEO:Id = 5");
  Call(*view_, Operation::kNEXT);
  ASSERT_EQ(error(), 0);
  Person changed = people_.Current();
  changed.last = "Changed";
  // PUT writes what the record buffer holds to the row fetched last, so the NEXT above must come
  // before this change.
  people_.Fill(changed);
  Call(*view_, Operation::kPUT);
  ASSERT_EQ(error(), 0);
  Call(*view_, Operation::kSETview);
  Call(*view_, Operation::kNEXT);
  EXPECT_EQ(people_.Current().last, "Changed");
  Call(*view_, Operation::kDELETE);
  ASSERT_EQ(error(), 0);
  // The deleted person was the only one the filter admits, so the view is now at its end at once,
  // while the file itself has 59 records left.
  Call(*view_, Operation::kSETview);
  Call(*view_, Operation::kNEXT);
  EXPECT_EQ(error(), 33);
  EXPECT_EQ(Call(people_.file(), Operation::kRECORDSfile), kPeople - 1);
}

TEST_F(ViewJoinTest, WatchArmsTheFilesForTheNextFetch) {
  genders_.Create({{"M", "Male"}});
  MakeView(true, false);
  std::string watched;
  // WATCH comes before the fetch it applies to and holds for that one only: the second NEXT has no
  // WATCH before it, and the people file then reports "0".
  Call(*view_, Operation::kWATCH);
  Call(*view_, Operation::kNEXT);
  Call(people_.file(), Operation::kGET_PROPERTY, {0}, {"29444"}, &watched);
  EXPECT_EQ(watched, "1");
  Call(*view_, Operation::kNEXT);
  Call(people_.file(), Operation::kGET_PROPERTY, {0}, {"29444"}, &watched);
  EXPECT_EQ(watched, "0");
}

}  // namespace
}  // namespace norvane::views::testing
