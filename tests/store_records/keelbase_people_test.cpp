// The people file of the data dictionary through the store driver: created,
// added to with the application's numbering (the highest id plus 1), read in
// either key order forwards and backwards, changed, deleted and counted; and
// several processes adding people to one file at the same time.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/store_records/keelbase_fixture.h"
#include "tools/people/people_file.h"

namespace norvane::store {
namespace {

using drivers::Operation;
using people::Person;
using people::PeopleFile;
using testing::KeelbaseTest;

constexpr int kDuplicateKey = 40;
constexpr int kNoRecord = 33;

// Runs one statement on `file`; returns the error it posted, or with
// `result` the statement's result.
int RunOn(PeopleFile& file, Operation operation, std::initializer_list<std::int64_t> numbers = {},
          const drivers::KeyDeclaration* key = nullptr, std::int32_t* result = nullptr) {
  drivers::DriverCall call;
  call.key = key;
  call.numbers = numbers;
  const std::int32_t returned = file.declaration().driver(operation, file.declaration(), call);
  if (result) *result = returned;
  return drivers::CurrentError().code;
}

// The application's numbering: the highest id in PEO:KeyId plus 1, and 1
// for an empty key. 0 when the key cannot be read.
std::int32_t NextId(PeopleFile& file) {
  if (RunOn(file, Operation::kSETkey, {}, &file.key_id()) != 0) return 0;
  const int read = RunOn(file, Operation::kPREVIOUS);
  if (read == kNoRecord) return 1;
  return read == 0 ? people::LoadPerson(file.record()).id + 1 : 0;
}

// How a process numbers and adds one person: under the writer lock of a
// transaction, so that no other process can add between the read of the
// highest id and the add; or without it, as two statements, trying again
// with a new number when another process took that one first.
bool AddNumbered(PeopleFile& file, Person person, bool under_writer_lock) {
  constexpr int kAttempts = 1000;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (under_writer_lock && RunOn(file, Operation::kLOGOUT) != 0) return false;
    person.id = NextId(file);
    if (person.id == 0) return false;
    people::StorePerson(person, file.record());
    const int added = RunOn(file, Operation::kADD);
    if (under_writer_lock) {
      // Nobody can take the number meanwhile.
      return added == 0 && RunOn(file, Operation::kCOMMIT) == 0;
    }
    if (added != kDuplicateKey) return added == 0;
  }
  return false;
}

// `keel check` on `path` ends with status 0, when the tool is built.
void ExpectKeelCheckPasses(const std::string& path) {
  const std::string keel = NORVANE_TEST_BINARY_DIR "/tools/keel/keel";
  if (!std::filesystem::exists(keel)) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::open("/dev/null", O_WRONLY), 1);
    ::execl(keel.c_str(), keel.c_str(), "check", path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = -1;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "keel check " << path;
}

class KeelbasePeopleTest : public KeelbaseTest {
 protected:
  void SetUp() override {
    KeelbaseTest::SetUp();
    people_file_ = std::make_unique<PeopleFile>(name_);
  }
  void TearDown() override {
    people_file_.reset();
    KeelbaseTest::TearDown();
  }
  // The processes test commits hundreds of times.
  std::filesystem::path TemporaryBase() const override { return MemoryTemporaryBase(); }

  int Run(Operation operation, std::initializer_list<std::int64_t> numbers = {},
          const drivers::KeyDeclaration* key = nullptr) {
    return RunOn(*people_file_, operation, numbers, key);
  }

  // Adds `person`, numbered by NextId when its id is negative; the error of ADD.
  int Add(Person person) {
    if (person.id < 0) person.id = NextId(*people_file_);
    people::StorePerson(person, people_file_->record());
    return Run(Operation::kADD);
  }

  // The first names in the order of `key`, read forwards or backwards.
  std::vector<std::string> FirstNames(const drivers::KeyDeclaration& key, bool backwards) {
    std::vector<std::string> names;
    Run(Operation::kSETkey, {}, &key);
    while (Run(backwards ? Operation::kPREVIOUS : Operation::kNEXT) == 0)
      names.push_back(people::LoadPerson(people_file_->record()).first_name);
    EXPECT_EQ(error(), kNoRecord);
    return names;
  }

  // Reads the person whose id is `id` into the record buffer.
  void GetById(std::int32_t id) {
    people::StorePerson(Person{id, "", "", ""}, people_file_->record());
    ASSERT_EQ(Run(Operation::kGETfilekey, {}, &people_file_->key_id()), 0) << id;
  }

  void ExpectOrders(const std::vector<std::string>& by_id, const std::vector<std::string>& by_last_name) {
    EXPECT_EQ(FirstNames(people_file_->key_id(), false), by_id);
    EXPECT_EQ(FirstNames(people_file_->key_last_name(), false), by_last_name);
    EXPECT_EQ(FirstNames(people_file_->key_id(), true),
              std::vector<std::string>(by_id.rbegin(), by_id.rend()));
    EXPECT_EQ(FirstNames(people_file_->key_last_name(), true),
              std::vector<std::string>(by_last_name.rbegin(), by_last_name.rend()));
  }

  void ExpectCounts(std::int32_t records, std::int32_t in_key_id) {
    std::int32_t count = -1;
    EXPECT_EQ(RunOn(*people_file_, Operation::kRECORDSfile, {}, nullptr, &count), 0);
    EXPECT_EQ(count, records);
    RunOn(*people_file_, Operation::kRECORDSkey, {}, &people_file_->key_id(), &count);
    EXPECT_EQ(count, in_key_id);
    RunOn(*people_file_, Operation::kRECORDSkey, {}, &people_file_->key_last_name(), &count);
    EXPECT_EQ(count, records);
  }

  std::string DataFile() const { return name_ + ".KBF"; }

  std::unique_ptr<PeopleFile> people_file_;
};

TEST_F(KeelbasePeopleTest, PeopleFileEndToEnd) {
  ASSERT_EQ(Run(Operation::kCREATE), 0);
  EXPECT_TRUE(std::filesystem::exists(DataFile()));
  ASSERT_EQ(Run(Operation::kOPEN, {0x42}), 0);

  // Numbered people; two without an id, which PEO:KeyId leaves out.
  for (const Person& person : {Person{-1, "Ann", "Smith", "F"}, Person{-1, "Bob", "jones", "M"},
                               Person{0, "Zero", "Nobody", "M"}, Person{-1, "Cy", "SMITH", "M"},
                               Person{0, "Zed", "Nobody", "F"}, Person{-1, "Di", "Adams", "F"}}) {
    ASSERT_EQ(Add(person), 0) << person.first_name;
  }
  GetById(1);
  EXPECT_EQ(people::LoadPerson(people_file_->record()), (Person{1, "Ann", "Smith", "F"}));
  EXPECT_EQ(Add(Person{2, "Twin", "Smith", "M"}), kDuplicateKey);
  EXPECT_EQ(Add(Person{5, "Eve", "smith", "F"}), 0);  // a last name shared in another case
  ExpectCounts(7, 5);
  // Equal last names without regard to case follow each other in the order they were added.
  ExpectOrders({"Ann", "Bob", "Cy", "Di", "Eve"}, {"Di", "Bob", "Zero", "Zed", "Ann", "Cy", "Eve"});

  GetById(2);
  people::StorePerson(Person{2, "Bob", "Young", "M"}, people_file_->record());
  ASSERT_EQ(Run(Operation::kPUT), 0);
  GetById(3);
  ASSERT_EQ(Run(Operation::kDELETE), 0);
  ExpectCounts(6, 4);
  ExpectOrders({"Ann", "Bob", "Di", "Eve"}, {"Di", "Zero", "Zed", "Ann", "Eve", "Bob"});
  EXPECT_EQ(NextId(*people_file_), 6);

  // All of it on the disk.
  ASSERT_EQ(Run(Operation::kCLOSE), 0);
  ASSERT_EQ(Run(Operation::kOPEN, {0x40}), 0);
  ExpectCounts(6, 4);
  ExpectOrders({"Ann", "Bob", "Di", "Eve"}, {"Di", "Zero", "Zed", "Ann", "Eve", "Bob"});
  GetById(2);
  EXPECT_EQ(people::LoadPerson(people_file_->record()), (Person{2, "Bob", "Young", "M"}));
}

TEST_F(KeelbasePeopleTest, ProcessesAddingPeopleAtOnceNumberThemApart) {
  constexpr int kProcesses = 4;
  constexpr int kEach = 200;
  const struct {
    const char* name;
    bool under_writer_lock;
  } cases[] = {{"under the writer lock", true}, {"trying again on a duplicate", false}};
  for (const auto& numbering : cases) {
    SCOPED_TRACE(numbering.name);
    std::filesystem::remove(DataFile());
    ASSERT_EQ(Run(Operation::kCREATE), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        PeopleFile file(name_);
        bool ok = RunOn(file, Operation::kOPEN, {0x42}) == 0;
        for (int i = 0; i < kEach && ok; ++i) {
          const Person person{0, "P" + std::to_string(p) + "-" + std::to_string(i),
                              i % 2 ? "Smith" : "jones", i % 3 ? "M" : "F"};
          ok = AddNumbered(file, person, numbering.under_writer_lock);
        }
        ok = RunOn(file, Operation::kCLOSE) == 0 && ok;
        ::_exit(ok ? 0 : 1);
      }
      children.push_back(child);
    }
    for (pid_t child : children) {
      int status = -1;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Every person once, numbered 1 to n without a gap.
    ASSERT_EQ(Run(Operation::kOPEN, {0x40}), 0);
    std::map<std::string, int> seen;
    std::vector<std::int32_t> ids;
    Run(Operation::kSETkey, {}, &people_file_->key_id());
    while (Run(Operation::kNEXT) == 0) {
      const Person person = people::LoadPerson(people_file_->record());
      ++seen[person.first_name];
      ids.push_back(person.id);
    }
    ASSERT_EQ(ids.size(), std::size_t{kProcesses * kEach});
    EXPECT_EQ(seen.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], static_cast<std::int32_t>(i + 1));
    ExpectCounts(kProcesses * kEach, kProcesses * kEach);
    ASSERT_EQ(Run(Operation::kCLOSE), 0);
    ExpectSoundFile(DataFile());
    ExpectKeelCheckPasses(DataFile());
  }
}

}  // namespace
}  // namespace norvane::store
