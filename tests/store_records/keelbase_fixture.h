#pragma once
// A people table declared for the store driver, in a fresh temporary
// directory per test, and a short way to run file statements on it. When a
// test ends, every store file it left in its directory must pass the full
// consistency check.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>

#include "drivers/error_state.h"
#include "platform/file.h"
#include "store/keelbase_driver.h"
#include "store/store_files.h"
#include "store/store_transaction.h"
#include "store/table_check.h"

namespace norvane::store::testing {

using drivers::Operation;

// PEO:Record GROUP with Id LONG, Last STRING(12), First STRING(8); keys
// KeyId (unique on Id), KeyLast (DUP, NOCASE on Last), KeyFirst
// (unique, OPT on First), Dynamic (an INDEX without components); memo
// Notes of 600 bytes and BLOB Photo.
struct PeopleRecord {
  std::int32_t id;
  char last[12];
  char first[8];
};
static_assert(sizeof(PeopleRecord) == 24);

class KeelbaseTest : public ::testing::Test {
 public:
  void SetUp() override {
    static int counter = 0;
    directory_ = TemporaryBase() /
                 ("records_kbf_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(directory_);
    name_ = (directory_ / "PEOPLE").string();
    Declare(people_);
  }

  // Where the test's directory is made.
  virtual std::filesystem::path TemporaryBase() const { return std::filesystem::temp_directory_path(); }
  // For tests that commit hundreds of times: a memory file system when the
  // system has one, so that their flushes cost no disk time.
  static std::filesystem::path MemoryTemporaryBase() {
    const std::filesystem::path memory = "/dev/shm";
    return std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
  }

  void TearDown() override {
    if (people_.state) Run(people_, Operation::kDESTROY);
    ExpectSoundFiles();
    std::filesystem::remove_all(directory_);
  }

  // Every file below the test's directory that opens as a store file passes
  // the full check (recovery of a pending commit runs first, as for any open);
  // a transaction control file holds no tables, only its tree is walked.
  void ExpectSoundFiles() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory_)) {
      if (entry.is_regular_file()) ExpectSoundFile(entry.path().string());
    }
  }

  static void ExpectSoundFile(const std::string& path) {
    OpenOptions options;
    options.mode = platform::kReadDenyNone;
    options.transaction_check = [full_name = StoreFileFullName(path)](PageStore& pending) {
      return CommitUndecided(pending, full_name);
    };
    std::unique_ptr<PageStore> store;
    const int error = PageStore::Open(path, options, store);
    if (error == 36) return;  // not a store file
    ASSERT_EQ(error, 0) << path;
    const bool control_file = std::filesystem::path(path).filename() == kControlFileName;
    EXPECT_EQ(control_file ? store->CheckConsistency() : CheckStoreFile(*store).faults,
              std::vector<std::string>{})
        << path;
    if (store->failed()) store->ReleaseLocks();
    else store->EndAccess();
  }

  void Declare(drivers::FileDeclaration& file) {
    using drivers::FieldDeclaration;
    file.driver = KeelbaseEntry;
    file.name = drivers::Text(name_.c_str());
    file.attributes = drivers::kDeclCreate;
    file.record_length = sizeof(PeopleRecord);
    file.fields = {
        FieldDeclaration{drivers::FieldType::kGroup, 0, 24, "PEO:Record", "", "", {}, 3},
        FieldDeclaration{drivers::FieldType::kLong, 0, 4, "PEO:Id", "", "", {}},
        FieldDeclaration{drivers::FieldType::kString, 4, 12, "PEO:Last", "", "", {}},
        FieldDeclaration{drivers::FieldType::kString, 16, 8, "PEO:First", "", "", {}},
    };
    file.keys = {
        drivers::KeyDeclaration{"PEO:KeyId", "", drivers::kKeyDeclPrimary, {2}},
        drivers::KeyDeclaration{"PEO:KeyLast", "", drivers::kKeyDeclDup | drivers::kKeyDeclNoCase, {3}},
        drivers::KeyDeclaration{"PEO:KeyFirst", "", drivers::kKeyDeclOpt, {4}},
        drivers::KeyDeclaration{"PEO:Dynamic", "", drivers::kKeyDeclIndex | drivers::kKeyDeclDup, {}},
    };
    file.memos = {drivers::MemoDeclaration{"PEO:Notes", "", 600, 0, notes_},
                  drivers::MemoDeclaration{"PEO:Photo", "", 0, drivers::kMemoDeclBlob, nullptr}};
    file.record = reinterpret_cast<char*>(&record_);
  }

  // Runs one statement; the error it posted is in error().
  std::int32_t Run(drivers::FileDeclaration& file, Operation operation,
                   std::initializer_list<std::int64_t> numbers = {},
                   std::initializer_list<std::string> texts = {},
                   const drivers::KeyDeclaration* key = nullptr) {
    call_ = drivers::DriverCall{};
    call_.key = key;
    call_.numbers = numbers;
    call_.texts = texts;
    return KeelbaseEntry(operation, file, call_);
  }
  std::int32_t Run(Operation operation, std::initializer_list<std::int64_t> numbers = {},
                   std::initializer_list<std::string> texts = {},
                   const drivers::KeyDeclaration* key = nullptr) {
    return Run(people_, operation, numbers, texts, key);
  }
  std::int32_t RunKey(Operation operation, int key, std::initializer_list<std::int64_t> numbers = {},
                      std::initializer_list<std::string> texts = {}) {
    return Run(people_, operation, numbers, texts, &people_.keys[key]);
  }
  static int error() { return drivers::CurrentError().code; }
  const std::string& text() const { return call_.text; }

  void Fill(std::int32_t id, const char* last, const char* first = "") {
    record_.id = id;
    std::memset(record_.last, ' ', sizeof record_.last);
    std::memcpy(record_.last, last, std::min(std::strlen(last), sizeof record_.last));
    std::memset(record_.first, ' ', sizeof record_.first);
    std::memcpy(record_.first, first, std::min(std::strlen(first), sizeof record_.first));
  }
  std::string Last() const {
    std::string last(record_.last, sizeof record_.last);
    return last.substr(0, last.find_last_not_of(' ') + 1);
  }

  // In a child process: opens the file on its own and, for as long as the
  // process lives, holds `record` (kGETfileptr) or locks the table (kLOCKfile).
  bool HoldInChild(Operation take, std::int32_t record) {
    Declare(holder_);
    Run(holder_, Operation::kOPEN, {0x42});
    if (take == Operation::kGETfileptr) Run(holder_, Operation::kHOLDfile);
    Run(holder_, take, {record});
    return error() == 0;
  }

  // Creates the table and opens it read/write, sharing none.
  void CreateAndOpen() {
    Run(Operation::kCREATE);
    ASSERT_EQ(error(), 0);
    Run(Operation::kOPEN, {0x42});
    ASSERT_EQ(error(), 0);
  }

  void AddPerson(std::int32_t id, const char* last, const char* first = "") {
    Fill(id, last, first);
    Run(Operation::kADD);
    ASSERT_EQ(error(), 0) << "adding " << id;
  }

  std::filesystem::path directory_;
  std::string name_;
  drivers::FileDeclaration people_;
  drivers::FileDeclaration holder_;  // HoldInChild's
  PeopleRecord record_{};
  char notes_[600] = {};
  drivers::DriverCall call_;
};

}  // namespace norvane::store::testing
