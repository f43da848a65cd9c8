// Views over the people file on the database server give the rows they
// give over the record store, for filters the server can test and filters
// it cannot; the ones it can test keep the other rows on the server, and
// no value a filter holds ever becomes part of a statement's text.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server/connection.h"
#include "server/server_driver.h"
#include "tests/server/private_server.h"
#include "tests/view_engine/people_fixture.h"

namespace norvane::server {
namespace {

using drivers::Operation;
using views::testing::Call;
using views::testing::error;
using views::testing::Person;

// Names a filter's values are made of: quotes, semicolons, statements, and
// names that go on after a prefix with blanks and characters below the
// blank, where the view's padded comparison and the server's differ (and
// with them the orders of the last-name key, which the prefix "Qz" alone
// has such names in).
std::vector<Person> AwkwardPeople(std::int32_t first_id) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Sean", "O'Brien"},
      {"Bobby", "x';DROP TABLE PEOPLE;--"},
      {"Eve", "a;b"},
      {"Mal", "SELECT * FROM pg_user"},
      {std::string("Mi\x01z", 4), "Ctrl"},
      {std::string("Mi \x02", 4), "Blank"},
      {"Mi", "Short"},
      {"Lc", std::string("Qz\x01a", 4)},
      {"Lb", std::string("Qz \x02", 4)},
      {"Lq", "Qz"},
      {"Dirk", "van der Berg"},
      {"Dora", "vanDerBerg"},
      {"Low", "mitchell"},
      {"Mixed", "MiTchell"},
      {"Ann", "Mi"},
  };
  std::vector<Person> people;
  for (const auto& [first, last] : names)
    people.push_back({first_id++, first, last, "F"});
  return people;
}

// The people file on one driver with a view over it.
class PeopleOn {
 public:
  PeopleOn(drivers::DriverEntry driver, std::string name, std::string options)
      : name_(std::move(name)), options_(std::move(options)) {
    drivers::DeclarePeopleFile(file_, record_);
    file_.driver = driver;
    file_.name = drivers::Text(name_.c_str());
    file_.options = drivers::Text(options_.c_str());
    views::ViewDeclaration declaration;
    declaration.primary.file = &file_;
    view_ = std::make_unique<views::ViewFile>(std::move(declaration), "PeopleView");
  }
  ~PeopleOn() {
    if (view_->state) Call(*view_, Operation::kCLOSE);
    view_.reset();
    if (file_.state) Call(file_, Operation::kDESTROY);
  }

  void Create(const std::vector<Person>& people) {
    Call(file_, Operation::kCREATE);
    ASSERT_EQ(error(), 0);
    Call(file_, Operation::kOPEN, {platform::kReadWriteDenyNone});
    ASSERT_EQ(error(), 0);
    Call(file_, Operation::kLOGOUT);
    for (const Person& person : people) {
      Fill(person);
      Call(file_, Operation::kADD);
      ASSERT_EQ(error(), 0) << person.id;
    }
    Call(file_, Operation::kCOMMIT);
    ASSERT_EQ(error(), 0);
  }

  // Binds the fields to this file's record and opens the view.
  void OpenView(const std::string& filter, const std::string& order) {
    if (view_->state) Call(*view_, Operation::kCLOSE);
    views::ReleaseScopes();
    BIND("PEO:Id", views::ValueRef(views::VarType::kLong, record_, 4));
    BIND("PEO:FirstName", Text(drivers::kPeopleFirstNameOffset, drivers::kPeopleNameSize));
    BIND("PEO:LastName", Text(drivers::kPeopleLastNameOffset, drivers::kPeopleNameSize));
    BIND("PEO:Gender", Text(drivers::kPeopleGenderOffset, drivers::kPeopleGenderSize));
    Call(file_, Operation::kSETfile);
    Call(*view_, Operation::kOPEN, {0x40});
    ASSERT_EQ(error(), 0);
    Call(*view_, Operation::kSET_PROPERTY, {0}, {std::to_string(drivers::prop::kOrder), order});
    Call(*view_, Operation::kSET_PROPERTY, {0}, {std::to_string(drivers::prop::kFilter), filter});
    ASSERT_EQ(error(), 0);
    Call(*view_, Operation::kSETview);
    ASSERT_EQ(error(), 0);
  }

  // What a browse does: every row forwards and back, then a few rows, the
  // position saved, two more, and from the saved position on to the end.
  std::vector<std::int32_t> Walk() {
    std::vector<std::int32_t> ids = ReadUpTo(Operation::kNEXT, -1);
    ids.push_back(0);
    for (std::int32_t id : ReadUpTo(Operation::kPREVIOUS, -1)) ids.push_back(id);
    ids.push_back(0);
    Call(*view_, Operation::kSETview);
    for (std::int32_t id : ReadUpTo(Operation::kNEXT, 3)) ids.push_back(id);
    std::string position;
    Call(*view_, Operation::kPOSITIONfile, {}, {}, &position);
    for (std::int32_t id : ReadUpTo(Operation::kNEXT, 2)) ids.push_back(id);
    Call(*view_, Operation::kRESETfile, {}, {position});
    ids.push_back(0);
    for (std::int32_t id : ReadUpTo(Operation::kNEXT, -1)) ids.push_back(id);
    return ids;
  }

  int Records() { return Call(file_, Operation::kRECORDSfile); }

 private:
  views::ValueRef Text(std::size_t offset, std::size_t size) {
    return views::ValueRef(views::VarType::kString, record_ + offset, size);
  }
  void Fill(const Person& person) {
    std::memcpy(record_, &person.id, 4);
    views::testing::SetText(record_ + drivers::kPeopleFirstNameOffset, drivers::kPeopleNameSize, person.first);
    views::testing::SetText(record_ + drivers::kPeopleLastNameOffset, drivers::kPeopleNameSize, person.last);
    views::testing::SetText(record_ + drivers::kPeopleGenderOffset, drivers::kPeopleGenderSize, person.gender);
  }
  // Up to `count` rows (all of them for -1) in one direction.
  std::vector<std::int32_t> ReadUpTo(Operation operation, int count) {
    std::vector<std::int32_t> ids;
    while (count-- != 0 && (Call(*view_, operation), error() == 0)) {
      std::int32_t id = 0;
      std::memcpy(&id, record_, 4);
      ids.push_back(id);
    }
    return ids;
  }

  std::string name_, options_;
  drivers::FileDeclaration file_;
  char record_[drivers::kPeopleRecordSize] = {};
  std::unique_ptr<views::ViewFile> view_;
};

// How much of a filter the server can test.
enum class Sent { kKept, kFewer, kAll };

struct FilterCase {
  const char* filter;
  const char* order;
  // kKept: about the rows the view keeps are sent; kFewer: fewer than all
  // rows; kAll: every row, our evaluator alone decides.
  Sent sent;
};

class ServerViewFilters : public views::testing::ViewTest {
 protected:
  static void SetUpTestSuite() {
    server_ = new testing::PrivateServer();
    std::string failure;
    if (!server_->Start(failure, "-c log_statement=all")) {
      skip_ = testing::PrivateServer::BinaryDirectory().empty() ? "skip" : failure;
      return;
    }
    directory_ = new views::testing::ScratchDirectory();
    std::vector<Person> people = views::testing::GeneratePeople(kGenerated, 11);
    for (Person& person : AwkwardPeople(kGenerated + 1)) people.push_back(std::move(person));
    store_ = new PeopleOn(store::KeelbaseEntry, directory_->path() + "/people.kbf", "");
    served_ = new PeopleOn(ServerEntry, "PEOPLE", server_->conninfo());
    store_->Create(people);
    served_->Create(people);
  }
  static void TearDownTestSuite() {
    delete store_;
    delete served_;
    delete directory_;
    delete server_;
  }
  void SetUp() override {
    ViewTest::SetUp();
    if (skip_ == "skip") GTEST_SKIP() << "no database server installed";
    ASSERT_TRUE(skip_.empty()) << skip_;
  }

  static constexpr int kGenerated = 300;
  static inline testing::PrivateServer* server_ = nullptr;
  static inline views::testing::ScratchDirectory* directory_ = nullptr;
  static inline PeopleOn* store_ = nullptr;
  static inline PeopleOn* served_ = nullptr;
  static inline std::string skip_;
};

TEST_F(ServerViewFilters, GiveTheStoreRowsAndNarrowWhatTheServerSends) {
  const FilterCase cases[] = {
      {"PEO:Id >= 100 AND PEO:Id < 130", "PEO:Id", Sent::kKept},
      {"NOT (PEO:Id < 290) OR PEO:Id = 3", "-PEO:Id", Sent::kKept},
      {"PEO:Id <= 40 AND PEO:Gender = 'F'", "", Sent::kKept},
      {"PEO:LastName = 'O''Brien'", "", Sent::kKept},
      {"PEO:LastName = 'x'';DROP TABLE PEOPLE;--'", "PEO:Id", Sent::kKept},
      {"PEO:LastName = 'a;b' OR PEO:LastName = 'SELECT * FROM pg_user'", "", Sent::kKept},
      {"SUB(UPPER(PEO:LastName),1,2) = 'MI'", "PEO:Id", Sent::kKept},
      {"SUB(PEO:LastName,1,2) = 'Mi'", "", Sent::kKept},
      {"UPPER(PEO:LastName) >= 'M' AND UPPER(PEO:LastName) <= 'MI'", "PEO:Id", Sent::kKept},
      {"PEO:FirstName < 'Mi' AND PEO:FirstName >= 'Mh'", "", Sent::kKept},
      {"PEO:FirstName > 'Mi' AND PEO:FirstName <= 'Mi '", "PEO:Id", Sent::kFewer},
      {"SUB(PEO:FirstName,1,3) = 'Mi ' OR PEO:FirstName = 'Mi'", "", Sent::kKept},
      {"PEO:LastName >= 'van der' AND PEO:LastName <= 'vanz'", "", Sent::kKept},
      {"PEO:LastName >= 'Qy' AND PEO:LastName < 'Qz'", "", Sent::kKept},
      {"PEO:LastName > 'Qz' AND PEO:LastName < 'Qz!'", "PEO:Id", Sent::kFewer},
      {"NOT (PEO:LastName <> 'mitchell')", "", Sent::kKept},
      {"PEO:Id < 60 AND INSTRING('a', PEO:FirstName, 1, 1) <> 0", "PEO:Id", Sent::kFewer},
      // Nothing or too little for the server: our evaluator decides alone.
      {"INSTRING('SMI', UPPER(PEO:LastName), 1, 1) <> 0", "", Sent::kAll},
      {"PEO:Id % 7 = 0", "-PEO:Id", Sent::kAll},
      {"PEO:LastName = PEO:FirstName", "", Sent::kAll},
      {"PEO:Id < 50 OR INSTRING('a', PEO:FirstName, 1, 1) <> 0", "", Sent::kAll},
      {"NOT (SUB(UPPER(PEO:LastName),1,2) = 'MI')", "PEO:Id", Sent::kAll},
      {"PEO:LastName <> 'Smith'", "PEO:Id", Sent::kKept},
      {"PEO:Id = 1; DROP TABLE PEOPLE", "", Sent::kAll},
  };
  const int total = served_->Records();
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.filter);
    store_->OpenView(c.filter, c.order);
    const std::vector<std::int32_t> expected = store_->Walk();
    served_->OpenView(c.filter, c.order);
    const std::uint64_t before = RowsReceived();
    EXPECT_EQ(served_->Walk(), expected);
    const std::uint64_t sent = RowsReceived() - before;
    // Each kept row is sent once per pass of the walk, with a few more where
    // a page reaches beyond what the walk reads or the server's test is wider.
    const auto kept = expected.size() - std::count(expected.begin(), expected.end(), 0);
    switch (c.sent) {
      case Sent::kKept: EXPECT_LE(sent, kept + 12); break;
      case Sent::kFewer: EXPECT_LT(sent, static_cast<std::uint64_t>(total)); break;
      case Sent::kAll: EXPECT_GT(sent, static_cast<std::uint64_t>(total)); break;
    }
  }
  EXPECT_EQ(served_->Records(), total);
}

// The server's log of every statement: the values are parameters only.
TEST_F(ServerViewFilters, ValuesReachTheServerAsParametersOnly) {
  const std::string hostile = "x'';DROP TABLE PEOPLE;--";
  const std::string filter =
      "SUB(UPPER(PEO:LastName),1,3) = 'X'';' OR PEO:LastName = '" + hostile + "'";
  store_->OpenView(filter, "PEO:Id");
  const std::vector<std::int32_t> expected = store_->Walk();
  ASSERT_NE(expected.front(), 0);
  served_->OpenView(filter, "PEO:Id");
  EXPECT_EQ(served_->Walk(), expected);
  std::ifstream log(server_->log_path());
  std::string line;
  bool narrowed = false, bound = false;
  while (std::getline(log, line)) {
    if (line.find("DROP TABLE PEOPLE") != std::string::npos) {
      EXPECT_NE(line.find("DETAIL:  parameters:"), std::string::npos) << line;
      bound = true;
    }
    if (line.find("upper(\"lastname\") COLLATE \"C\" >= $") != std::string::npos) narrowed = true;
  }
  EXPECT_TRUE(bound);
  EXPECT_TRUE(narrowed);
}

}  // namespace
}  // namespace norvane::server
