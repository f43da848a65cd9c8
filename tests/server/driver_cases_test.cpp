// One table of driver-level cases run against the record store and the
// database server alike: both drivers must give the same results.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "drivers/error_codes.h"
#include "drivers/error_state.h"
#include "drivers/file_statement.h"
#include "drivers/people_record.h"
#include "platform/file.h"
#include "server/server_driver.h"
#include "store/keelbase_driver.h"
#include "tests/server/private_server.h"

namespace norvane::server {
namespace {

using drivers::FileDeclaration;
using drivers::FileStatement;
using drivers::Operation;
using drivers::PeopleRecord;
namespace error = drivers::error;

// Runs one set of cases through both drivers and expects equal results from them. The fixture
// makes a fresh directory, and for the server backend a fresh server, and creates the file. The
// cases then work through People objects, whose statements go to the driver picked by the backend.
// A case fills the record buffer, runs a statement, and checks its code or what came back in the
// buffer. Several People on one file, or forked processes with their own, act as separate
// stations. The test of a lost server stands apart, as it stops its server midway.
enum class Backend { kStore, kServer };

// One declaration of the people file with its own record buffer (and, on
// the server, its own connection).
struct People {
  // The constructor hands this buffer's address to the file declaration, so a People must stay
  // where it was built.
  PeopleRecord record{};
  FileDeclaration file;
  std::string name;
  std::string options;

  // `where` matters to the store alone, which gets a path in that directory; the server gets a
  // table name and finds its database through the options.
  People(Backend backend, const std::string& where, const std::string& conninfo) {
    drivers::DeclarePeopleFile(file, reinterpret_cast<char*>(&record));
    // A key of two components running opposite ways: last name up, id down.
    file.keys.push_back({"PEO:KeyNameIdDown", "", drivers::kKeyDeclDup | drivers::kKeyDeclNoCase, {4, ~1}});
    name = backend == Backend::kStore ? where + "/people.kbf" : "PEOPLE";
    options = conninfo;
    file.driver = backend == Backend::kStore ? store::KeelbaseEntry : ServerEntry;
    file.name = drivers::Text(name.c_str());
    file.options = drivers::Text(options.c_str());
  }
  // Closes the declaration even when a failed ASSERT leaves the test early.
  ~People() { Run(Operation::kDESTROY); }

  // Returns the driver's error code, 0 for success. The buffer `record` is the other channel:
  // values go in through it and read records come back in it.
  int Run(Operation operation, std::vector<std::int64_t> numbers = {}, std::vector<std::string> texts = {}) {
    return drivers::RunStatement(file, FileStatement(operation, nullptr, std::move(numbers), std::move(texts)));
  }
  // `key` is an index into file.keys and must be in range. `result` and `text` receive what the
  // statement answers, for those that answer with more than a code.
  int RunKey(Operation operation, int key, std::int32_t* result = nullptr, std::string* text = nullptr,
             std::vector<std::string> texts = {}) {
    return drivers::RunStatement(file, FileStatement(operation, &file.keys[key], {}, std::move(texts)), result,
                                 text);
  }
  // Denying nothing to others lets several stations have the file open at once.
  int Open() { return Run(Operation::kOPEN, {platform::kReadWriteDenyNone}); }
  // Fields are fixed in width and padded with blanks, so both names are blanked first, or the tail
  // of a longer earlier name would remain. The copies take the whole text, so it must fit its
  // field.
  void Set(int id, const std::string& first, const std::string& last) {
    record.Id = id;
    std::memset(record.FirstName, ' ', sizeof record.FirstName);
    std::memset(record.LastName, ' ', sizeof record.LastName);
    std::memcpy(record.FirstName, first.data(), first.size());
    std::memcpy(record.LastName, last.data(), last.size());
    record.Gender[0] = 'F';
  }
  // The buffer keeps the new values even when the driver refuses the record, so a caller that
  // needs the old ones must read them again.
  int Add(int id, const std::string& first, const std::string& last) {
    Set(id, first, last);
    return Run(Operation::kADD);
  }
  std::string Last() const {
    std::string last(record.LastName, sizeof record.LastName);
    // For a field of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // an empty string.
    return last.substr(0, last.find_last_not_of(' ') + 1);
  }
  int Records() {
    // Starts at -1 so that a failed count cannot pass for an empty file.
    std::int32_t count = -1;
    drivers::RunStatement(file, FileStatement(Operation::kRECORDSfile), &count);
    return count;
  }
  // The ids read by NEXT (or PREVIOUS) from the current start to the end.
  std::vector<int> Read(bool backward = false) {
    // A nonzero code of whatever kind ends the loop, so a read error shows up as a list shorter
    // than expected. The buffer then serves for further checks, as in the test of writes.
    std::vector<int> ids;
    while (Run(backward ? Operation::kPREVIOUS : Operation::kNEXT) == 0) ids.push_back(record.Id);
    return ids;
  }
};

// These are positions in file.keys. The third is the key the People constructor appends, so it
// holds as long as DeclarePeopleFile declares two keys before it.
constexpr int kKeyId = 0;
constexpr int kKeyLastName = 1;
constexpr int kKeyNameIdDown = 2;

class DriverCases : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string of its own.
    std::string pattern = (std::filesystem::temp_directory_path() / "driver-cases-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    if (GetParam() == Backend::kServer) {
      std::string failure;
      server_ = std::make_unique<testing::PrivateServer>();
      if (!server_->Start(failure)) {
        // A machine without the server skips the case, but a server that is installed and does not
        // start is a failure.
        if (testing::PrivateServer::BinaryDirectory().empty()) GTEST_SKIP() << failure;
        FAIL() << failure;
      }
    }
    // This declaration creates the file and goes at the end of SetUp; the tests open the file
    // through declarations of their own.
    People people = Make();
    ASSERT_EQ(people.Run(Operation::kCREATE), 0);
  }
  void TearDown() override {
    // The test's own People are locals and are gone by now, so the server is stopped after its
    // clients and before the directory is removed.
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  // The returned object is built directly in the caller's variable, so the buffer address taken in
  // the constructor stays right. Storing it in a variable first and returning a copy would break
  // that.
  People Make() { return People(GetParam(), dir_, server_ ? server_->conninfo() : ""); }
  std::unique_ptr<People> New() {
    return std::make_unique<People>(GetParam(), dir_, server_ ? server_->conninfo() : "");
  }
  // An open file holding four people.
  std::unique_ptr<People> Filled() {
    auto people = New();
    EXPECT_EQ(people->Open(), 0);
    // The ids are added as 3, 1, 2, 4 so that record order, id order and name order (2, 4, 3, 1)
    // all differ, and a read in the wrong order cannot pass. The two Hoppers differ in case to
    // test comparison without case.
    EXPECT_EQ(people->Add(3, "Ada", "lovelace"), 0);
    EXPECT_EQ(people->Add(1, "Alan", "Turing"), 0);
    EXPECT_EQ(people->Add(2, "Grace", "Hopper"), 0);
    EXPECT_EQ(people->Add(4, "Kurt", "HOPPER"), 0);
    return people;
  }

  std::string dir_;
  std::unique_ptr<testing::PrivateServer> server_;
};

TEST_P(DriverCases, ReadsInKeyAndRecordOrderAndByKeyAndPosition) {
  auto people = Filled();
  EXPECT_EQ(people->Records(), 4);
  // Last names without regard to case, equal ones in the order they came.
  ASSERT_EQ(people->RunKey(Operation::kSETkey, kKeyLastName), 0);
  EXPECT_EQ(people->Read(), (std::vector<int>{2, 4, 3, 1}));
  ASSERT_EQ(people->RunKey(Operation::kSETkey, kKeyLastName), 0);
  EXPECT_EQ(people->Read(true), (std::vector<int>{1, 3, 4, 2}));
  ASSERT_EQ(people->Run(Operation::kSETfile), 0);
  EXPECT_EQ(people->Read(), (std::vector<int>{3, 1, 2, 4}));
  // From a value: the first of the equal ones going on, the last going back.
  people->Set(0, "", "hopper");
  ASSERT_EQ(people->RunKey(Operation::kSETkeykey, kKeyLastName), 0);
  // Hopper is the lowest last name, so going on from it gives the whole file, while going back
  // below gives just the two Hoppers.
  EXPECT_EQ(people->Read(), (std::vector<int>{2, 4, 3, 1}));
  people->Set(0, "", "hopper");
  ASSERT_EQ(people->RunKey(Operation::kSETkeykey, kKeyLastName), 0);
  EXPECT_EQ(people->Read(true), (std::vector<int>{4, 2}));

  ASSERT_EQ(people->RunKey(Operation::kSETkey, kKeyNameIdDown), 0);
  // Within the equal last names the higher id comes first, so 4 stands before 2; then come
  // lovelace and Turing.
  EXPECT_EQ(people->Read(), (std::vector<int>{4, 2, 3, 1}));
  ASSERT_EQ(people->RunKey(Operation::kSETkey, kKeyNameIdDown), 0);
  EXPECT_EQ(people->Read(true), (std::vector<int>{1, 3, 2, 4}));

  people->Set(2, "", "");
  ASSERT_EQ(people->RunKey(Operation::kGETfilekey, kKeyId), 0);
  EXPECT_EQ(people->Last(), "Hopper");
  std::string entry;
  ASSERT_EQ(people->RunKey(Operation::kPOSITIONkey, kKeyNameIdDown, nullptr, &entry), 0);
  ASSERT_EQ(people->RunKey(Operation::kRESETkey, kKeyNameIdDown, nullptr, nullptr, {entry}), 0);
  // The saved entry is that of record 2, and a read from it starts with that record itself in
  // either direction: 2, 3, 1 going on and 2, 4 going back.
  EXPECT_EQ(people->Read(), (std::vector<int>{2, 3, 1}));
  ASSERT_EQ(people->RunKey(Operation::kRESETkey, kKeyNameIdDown, nullptr, nullptr, {entry}), 0);
  EXPECT_EQ(people->Read(true), (std::vector<int>{2, 4}));
  people->Set(9, "", "");
  EXPECT_EQ(people->RunKey(Operation::kGETfilekey, kKeyId), error::kRecordNotFound);

  // A position taken in key order brings back the record and continues after it.
  people->Set(4, "", "");
  ASSERT_EQ(people->RunKey(Operation::kGETfilekey, kKeyId), 0);
  std::string position;
  ASSERT_EQ(people->RunKey(Operation::kPOSITIONkey, kKeyLastName, nullptr, &position), 0);
  // Moves to another order in between, so that the reset has to bring back the last-name order as
  // well as the place.
  ASSERT_EQ(people->RunKey(Operation::kSETkey, kKeyId), 0);
  ASSERT_EQ(people->RunKey(Operation::kRESETkey, kKeyLastName, nullptr, nullptr, {position}), 0);
  EXPECT_EQ(people->Read(), (std::vector<int>{4, 3, 1}));
  // The reads above left record 1 in the buffer; the same position text now fetches record 4
  // directly.
  ASSERT_EQ(people->Run(Operation::kREGETfile, {}, {position}), 0);
  EXPECT_EQ(people->record.Id, 4);
}

TEST_P(DriverCases, SavedPositionsThenByNumberAndDuplicateChecks) {
  auto people = Filled();
  ASSERT_EQ(people->RunKey(Operation::kSETkey, kKeyLastName), 0);
  ASSERT_EQ(people->Run(Operation::kNEXT), 0);  // 2 Hopper
  std::int32_t saved = 0;
  ASSERT_EQ(drivers::RunStatement(people->file, FileStatement(Operation::kGETSTATE), &saved), 0);
  // Reading to the end moves the file away from the saved place, so the restore below has
  // something to undo.
  EXPECT_EQ(people->Read(), (std::vector<int>{4, 3, 1}));
  ASSERT_EQ(people->Run(Operation::kRESTORESTATE, {saved}), 0);
  EXPECT_EQ(people->record.Id, 2);
  EXPECT_EQ(people->Read(), (std::vector<int>{4, 3, 1}));
  ASSERT_EQ(people->Run(Operation::kFREESTATE, {saved}), 0);

  // SETfilekey finds the first by the key, then goes on in record order.
  people->Set(0, "", "lovelace");
  ASSERT_EQ(people->RunKey(Operation::kSETfilekey, kKeyLastName), 0);
  // lovelace is record 3, the first one added, so record order from there covers the whole file.
  EXPECT_EQ(people->Read(), (std::vector<int>{3, 1, 2, 4}));

  people->Set(1, "", "");
  ASSERT_EQ(people->RunKey(Operation::kGETfilekey, kKeyId), 0);
  std::int32_t duplicate = -1;
  // The buffer holds record 1 as read. Changed to id 2 it would collide with Grace Hopper, and
  // changed to 9 it would not. The statement itself succeeds both times; the answer comes in
  // `duplicate`.
  people->record.Id = 2;
  ASSERT_EQ(people->RunKey(Operation::kDUPLICATEkey, kKeyId, &duplicate), 0);
  EXPECT_EQ(duplicate, 1);
  people->record.Id = 9;
  ASSERT_EQ(people->RunKey(Operation::kDUPLICATEkey, kKeyId, &duplicate), 0);
  EXPECT_EQ(duplicate, 0);
}

TEST_P(DriverCases, WritesAndTheirErrors) {
  auto people = Filled();
  EXPECT_EQ(people->Add(2, "Again", "Two"), error::kDuplicateKey);
  EXPECT_EQ(people->Records(), 4);
  people->Set(1, "", "");
  ASSERT_EQ(people->RunKey(Operation::kGETfilekey, kKeyId), 0);
  // Six characters, two of them blanks, cover all of "Turing"; four would leave "Zuseng".
  std::memcpy(people->record.LastName, "Zuse  ", 6);
  ASSERT_EQ(people->Run(Operation::kPUT), 0);
  people->record.Id = 2;
  EXPECT_EQ(people->Run(Operation::kPUT), error::kDuplicateKey);
  people->Set(3, "", "");
  ASSERT_EQ(people->RunKey(Operation::kGETfilekey, kKeyId), 0);
  ASSERT_EQ(people->Run(Operation::kDELETE), 0);
  // The first delete left no current record for a second one to act on.
  EXPECT_EQ(people->Run(Operation::kDELETE), error::kRecordNotAvailable);
  ASSERT_EQ(people->RunKey(Operation::kSETkey, kKeyLastName), 0);
  EXPECT_EQ(people->Read(), (std::vector<int>{2, 4, 1}));
  EXPECT_EQ(people->Last(), "Zuse");  // the end of the sequence leaves the last record read

  // Text that would end a statement is only ever a value.
  const std::string hostile = "O'Hara\"); DROP TABLE \"PEOPLE\";--";
  // The first 30 of the text's 32 characters are kept, up to the semicolon after the table name,
  // so the quotes and the second statement still reach the driver.
  ASSERT_EQ(people->Add(7, "x';--", hostile.substr(0, 30)), 0);
  people->Set(0, "", hostile.substr(0, 30));
  ASSERT_EQ(people->RunKey(Operation::kGETfilekey, kKeyLastName), 0);
  EXPECT_EQ(people->record.Id, 7);
  // Four at the start, less the deleted 3, plus the new 7.
  EXPECT_EQ(people->Records(), 4);
}

TEST_P(DriverCases, HoldsAndWatchesBetweenTwoStations) {
  auto first = Filled();
  auto second = New();
  ASSERT_EQ(second->Open(), 0);

  first->Set(1, "", "");
  // The hold is asked for before the read and takes effect on the record that the next read
  // fetches.
  ASSERT_EQ(first->Run(Operation::kHOLDfile), 0);
  ASSERT_EQ(first->RunKey(Operation::kGETfilekey, kKeyId), 0);
  second->Set(1, "", "");
  ASSERT_EQ(second->RunKey(Operation::kGETfilekey, kKeyId), 0);
  // A plain read of a held record is allowed, but writing it is refused.
  EXPECT_EQ(second->Run(Operation::kPUT), error::kAccessDenied);
  ASSERT_EQ(second->Run(Operation::kHOLDfilesec, {1}), 0);
  second->Set(1, "", "");
  // Asking for a hold of its own makes the second station's read fail while the first still has
  // the record.
  EXPECT_EQ(second->RunKey(Operation::kGETfilekey, kKeyId), error::kRecordHeld);
  ASSERT_EQ(first->Run(Operation::kRELEASE), 0);
  second->Set(1, "", "");
  EXPECT_EQ(second->RunKey(Operation::kGETfilekey, kKeyId), 0);
  ASSERT_EQ(second->Run(Operation::kRELEASE), 0);

  // A watched record changed by the other station is not written over.
  ASSERT_EQ(second->Run(Operation::kWATCH), 0);
  second->Set(2, "", "");
  ASSERT_EQ(second->RunKey(Operation::kGETfilekey, kKeyId), 0);
  // The first station must read and write after the second has read, or the second would already
  // see the new name and have no conflict.
  first->Set(2, "", "");
  ASSERT_EQ(first->RunKey(Operation::kGETfilekey, kKeyId), 0);
  std::memcpy(first->record.FirstName, "Amazing", 7);
  ASSERT_EQ(first->Run(Operation::kPUT), 0);
  EXPECT_EQ(second->Run(Operation::kPUT), error::kChangedByAnotherStation);
}

TEST_P(DriverCases, TransactionsRollBackAndCommit) {
  auto people = Filled();
  ASSERT_EQ(people->Run(Operation::kLOGOUT, {1}), 0);
  ASSERT_EQ(people->Add(5, "Emmy", "Noether"), 0);
  // PostgreSQL by itself refuses further statements in a transaction after one fails, so the add
  // of 6 below shows that the driver keeps the transaction usable.
  EXPECT_EQ(people->Add(1, "Dup", "Dup"), error::kDuplicateKey);  // the rest stays
  ASSERT_EQ(people->Add(6, "Rosalind", "Franklin"), 0);
  ASSERT_EQ(people->Run(Operation::kROLLBACK), 0);
  EXPECT_EQ(people->Records(), 4);
  ASSERT_EQ(people->Run(Operation::kLOGOUT, {1}), 0);
  ASSERT_EQ(people->Add(5, "Emmy", "Noether"), 0);
  ASSERT_EQ(people->Run(Operation::kCOMMIT), 0);
  // A second declaration counts the records, so the fifth is seen from outside the one that
  // committed it.
  auto other = New();
  ASSERT_EQ(other->Open(), 0);
  EXPECT_EQ(other->Records(), 5);
}

// The class library's numbering: the highest id plus one, again on a duplicate.
int AddNumbered(People& people) {
  // Two stations can both read 7 as the highest id and both try 8. One gets a duplicate error,
  // reads again, finds at least 8 and tries a higher one. The limit turns endless collisions into
  // code 4; codes 1 to 3 tell which step failed.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (people.RunKey(Operation::kSETkey, kKeyId) != 0) return 1;
    const int read = people.Run(Operation::kPREVIOUS);
    if (read != 0 && read != error::kRecordNotAvailable) return 2;
    // An empty file has no previous record, so numbering starts at 1.
    const int id = read == 0 ? people.record.Id + 1 : 1;
    const int added = people.Add(id, "Station", std::to_string(getpid()));
    if (added == 0) return 0;
    if (added != error::kDuplicateKey) return 3;
  }
  return 4;
}

TEST_P(DriverCases, FourStationsNumberWithoutGapsOrRepeats) {
  constexpr int kStations = 4;
  constexpr int kEach = 25;
  std::vector<pid_t> children;
  for (int s = 0; s < kStations; ++s) {
    const pid_t pid = fork();
    if (pid == 0) {
      int status = 0;
      {
        // The inner block destroys the People before _exit, which runs no destructors.
        People people = Make();
        // 10 marks a failed open, apart from AddNumbered's codes 1 to 4.
        status = people.Open() ? 10 : 0;
        for (int i = 0; i < kEach && status == 0; ++i) status = AddNumbered(people);
      }
      // Leaving by _exit keeps the child from running the fixture's teardown, which would stop the
      // server and remove the directory the other stations still use.
      _exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  People people = Make();
  ASSERT_EQ(people.Open(), 0);
  ASSERT_EQ(people.RunKey(Operation::kSETkey, kKeyId), 0);
  std::vector<int> ids = people.Read();
  // Must hold before the loop indexes `ids`. With 4 stations adding 25 each, the ids have to be
  // exactly 1 to 100.
  ASSERT_EQ(ids.size(), std::size_t{kStations * kEach});
  for (int i = 0; i < kStations * kEach; ++i) EXPECT_EQ(ids[i], i + 1);
}

// A server that goes away is an error the caller sees, with the server's words.
TEST(ServerDriver, ALostServerIsAnErrorNotAHang) {
  testing::PrivateServer server;
  std::string failure;
  if (!server.Start(failure)) {
    if (testing::PrivateServer::BinaryDirectory().empty()) GTEST_SKIP() << failure;
    FAIL() << failure;
  }
  People people(Backend::kServer, "", server.conninfo());
  ASSERT_EQ(people.Run(Operation::kCREATE), 0);
  ASSERT_EQ(people.Open(), 0);
  ASSERT_EQ(people.Add(1, "Ada", "Lovelace"), 0);
  server.Stop();
  // Setting the start succeeds even with the server gone; the read after it is the first to report
  // the loss.
  EXPECT_EQ(people.Run(Operation::kSETfile), 0);
  EXPECT_EQ(people.Run(Operation::kNEXT), error::kFileSystemError);
  EXPECT_EQ(drivers::CurrentError().code, error::kFileSystemError);
  EXPECT_FALSE(drivers::CurrentError().file_error.empty());
  EXPECT_EQ(people.Add(2, "Alan", "Turing"), error::kFileSystemError);

  // The host is a socket directory that does not exist, so the failure comes at the open.
  People elsewhere(Backend::kServer, "", "host=/nonexistent dbname=postgres");
  EXPECT_EQ(elsewhere.Open(), error::kFileSystemError);
}

// The backend's name ends the test's name, so a failure shows which driver differs.
INSTANTIATE_TEST_SUITE_P(Drivers, DriverCases, ::testing::Values(Backend::kStore, Backend::kServer),
                         [](const auto& info) { return info.param == Backend::kStore ? "Store" : "Server"; });

}  // namespace
}  // namespace norvane::server
