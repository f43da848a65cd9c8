// Crash safety of transactions: a workload of a few transactions over two
// store files in two directories (each with its own control file) runs again
// and again with the k-th write or flush failing, or the power cut at the
// k-th write, for every k. Afterwards both files, reopened, must show the
// state of the same transaction, the last one COMMIT reported done: never
// one file before a transaction and the other after it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store {
namespace {

using drivers::FileDeclaration;
using drivers::Operation;
using testing::KeelbaseTest;
namespace fault = platform::fault;

constexpr int kTransactions = 3;
constexpr int kPeopleBefore = 8;
constexpr int kKeys = 3;  // KeyId, KeyLast, KeyFirst (the dynamic INDEX is never built)
enum { kKeyId = 0 };

// A file's whole contents: its records (with their memo) in record order,
// then in the order of each key.
using Contents = std::vector<std::vector<std::string>>;
// Both files' contents.
using FilesState = std::pair<Contents, Contents>;

class TransactionCrashTest : public KeelbaseTest {
 protected:
  void SetUp() override {
    KeelbaseTest::SetUp();
    second_directory_ = directory_ / "second";
    before_directory_ = directory_ / "before";
    std::filesystem::create_directories(second_directory_);
    std::filesystem::create_directories(before_directory_);
    other_name_ = (second_directory_ / "OTHER").string();
    Declare(other_);
    other_.name = drivers::Text(other_name_.c_str());
    MakeFilesBefore();
  }
  void TearDown() override {
    Run(other_, Operation::kDESTROY);
    KeelbaseTest::TearDown();
  }
  // The workload runs hundreds of times, each with many flushes.
  std::filesystem::path TemporaryBase() const override { return MemoryTemporaryBase(); }

  std::vector<FileDeclaration*> Files() { return {&people_, &other_}; }
  std::vector<std::filesystem::path> DataFiles() const {
    return {name_ + ".KBF", other_name_ + ".KBF"};
  }

  // A person whose names and note follow from `id`: last names repeat in
  // different cases (a NOCASE DUP key), first names are unique or blank
  // (a unique OPT key).
  void FillPerson(std::int32_t id, int version = 0) {
    static const char* const kLast[] = {"Smith", "JONES", "smith", "Brown", "jones"};
    const std::string first =
        (id + version) % 3 == 0 ? "" : "F" + std::to_string(id) + "v" + std::to_string(version);
    Fill(id, kLast[(id + version) % 5], first.c_str());
    std::memset(notes_, ' ', sizeof notes_);
    std::snprintf(notes_, sizeof notes_, "note of %d, version %d", id, version);
  }

  void CreateOpen(FileDeclaration& file) {
    Run(file, Operation::kCREATE);
    ASSERT_EQ(error(), 0);
    Run(file, Operation::kOPEN, {0x42});
    ASSERT_EQ(error(), 0);
  }

  // The files every workload starts from, kept in before_directory_.
  void MakeFilesBefore() {
    for (FileDeclaration* file : Files()) {
      CreateOpen(*file);
      for (int id = 1; id <= kPeopleBefore; ++id) {
        FillPerson(id);
        Run(*file, Operation::kADD);
        ASSERT_EQ(error(), 0);
      }
      Run(*file, Operation::kCLOSE);
      ASSERT_EQ(error(), 0);
    }
    for (const auto& data_file : DataFiles()) {
      std::filesystem::rename(data_file, before_directory_ / data_file.filename());
    }
  }

  void RestoreFilesBefore() {
    for (const auto& directory : {directory_, second_directory_}) {
      std::filesystem::remove(directory / kControlFileName);
    }
    for (const auto& data_file : DataFiles()) {
      std::filesystem::copy_file(before_directory_ / data_file.filename(), data_file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  void OpenBoth() {
    for (FileDeclaration* file : Files()) {
      Run(*file, Operation::kOPEN, {0x42});
      ASSERT_EQ(error(), 0);
    }
  }
  void CloseBoth() {
    for (FileDeclaration* file : Files()) Run(*file, Operation::kCLOSE);
  }

  std::vector<std::string> ReadInOrder(FileDeclaration& file, const drivers::KeyDeclaration* key) {
    std::vector<std::string> records;
    Run(file, key ? Operation::kSETkey : Operation::kSETfile, {}, {}, key);
    while (Run(file, Operation::kNEXT), error() == 0) {
      records.emplace_back(reinterpret_cast<const char*>(&record_), sizeof record_);
      records.back().append(notes_, sizeof notes_);
    }
    EXPECT_EQ(error(), 33);
    return records;
  }
  Contents Read(FileDeclaration& file) {
    Contents contents{ReadInOrder(file, nullptr)};
    for (int key = 0; key < kKeys; ++key) contents.push_back(ReadInOrder(file, &file.keys[key]));
    return contents;
  }
  FilesState ReadBoth() { return {Read(people_), Read(other_)}; }

  // One file's part of transaction t: two people added, one changed (names
  // and note), one deleted. Returns the first error.
  int ChangeFile(FileDeclaration& file, int t) {
    for (std::int32_t id : {100 * t, 100 * t + 1}) {
      FillPerson(id);
      if (Run(file, Operation::kADD), error()) return error();
    }
    const struct {
      std::int32_t id;
      Operation operation;
    } changes[] = {{t, Operation::kPUT}, {kPeopleBefore + 1 - t, Operation::kDELETE}};
    for (const auto& change : changes) {
      record_.id = change.id;
      if (Run(file, Operation::kGETfilekey, {}, {}, &file.keys[kKeyId]), error()) return error();
      FillPerson(change.id, t);
      if (Run(file, change.operation), error()) return error();
    }
    return 0;
  }

  // LOGOUT on both files, changes in both, COMMIT: COMMIT's result, or the
  // first error before it (the transaction is then rolled back).
  int Transaction(int t) {
    for (FileDeclaration* file : Files()) {
      if (Run(*file, Operation::kLOGOUT), error()) return error();
    }
    for (FileDeclaration* file : Files()) {
      if (int failed = ChangeFile(*file, t)) {
        Run(people_, Operation::kROLLBACK);
        return failed;
      }
    }
    Run(other_, Operation::kCOMMIT);
    return error();
  }

  // The state before the workload and after each transaction.
  std::vector<FilesState> ExpectedStates() {
    RestoreFilesBefore();
    OpenBoth();
    std::vector<FilesState> states{ReadBoth()};
    for (int t = 1; t <= kTransactions; ++t) {
      EXPECT_EQ(Transaction(t), 0);
      states.push_back(ReadBoth());
    }
    CloseBoth();
    return states;
  }

  // Runs the workload under `plan`; returns the number of transactions
  // whose COMMIT reported success.
  int RunWorkload(const fault::Plan& plan) {
    RestoreFilesBefore();
    OpenBoth();
    fault::Arm(plan);
    int committed = 0;
    for (int t = 1; t <= kTransactions; ++t) {
      if (Transaction(t) != 0) break;
      committed = t;
      if (plan.kind == fault::Kind::kPowerCut && fault::Triggered()) break;
    }
    CloseBoth();
    fault::Disarm();
    return committed;
  }

  std::uint64_t CountOperations(bool flushes) {
    fault::Plan never;
    never.at = ~std::uint64_t{0};
    RunWorkload(never);
    return flushes ? fault::FlushesSeen() : fault::WritesSeen();
  }

  // Reopens both files: first reading (through a pending log, when one is
  // decided), then writing in each (which finishes or drops the log), and
  // checks both against `expected` and every file's structures.
  void ExpectState(const FilesState& expected, const std::string& label) {
    OpenBoth();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ReadBoth() == expected) << label << ": the files as read";
    for (FileDeclaration* file : Files()) {
      FillPerson(999);
      Run(*file, Operation::kADD);
      EXPECT_EQ(error(), 0) << label;
      Run(*file, Operation::kDELETE);
      EXPECT_EQ(error(), 0) << label;
    }
    EXPECT_TRUE(ReadBoth() == expected) << label << ": the files after a change";
    CloseBoth();
    ExpectSoundFiles();
  }

  void RunAndExpect(const fault::Plan& plan, const std::vector<FilesState>& states,
                    const std::string& label) {
    const int committed = RunWorkload(plan);
    ASSERT_TRUE(fault::Triggered()) << label;
    ExpectState(states[committed], label + ", " + std::to_string(committed) + " committed");
  }

  std::filesystem::path second_directory_;
  std::filesystem::path before_directory_;
  std::string other_name_;
  FileDeclaration other_;
};

TEST_F(TransactionCrashTest, FailedWritesAndFlushesLeaveBothFilesAsCommitReported) {
  const std::vector<FilesState> states = ExpectedStates();
  ASSERT_NE(states.front(), states.back());
  for (const fault::Kind kind : {fault::Kind::kFailWrite, fault::Kind::kFailFlush}) {
    const bool flushes = kind == fault::Kind::kFailFlush;
    const std::uint64_t total = CountOperations(flushes);
    ASSERT_GT(total, static_cast<std::uint64_t>(kTransactions));
    for (std::uint64_t k = 1; k <= total; ++k) {
      RunAndExpect({kind, k}, states, (flushes ? "flush " : "write ") + std::to_string(k));
      if (HasFatalFailure()) return;
    }
  }
}

// At each cut: none of the pending writes reach the disk, all of them, all
// but the last torn, or half of them with the last torn.
TEST_F(TransactionCrashTest, PowerCutLeavesBothFilesAsCommitReported) {
  const std::vector<FilesState> states = ExpectedStates();
  const std::uint64_t total = CountOperations(false);
  for (std::uint64_t k = 1; k <= total; ++k) {
    const std::string at = "cut at " + std::to_string(k);
    RunAndExpect({fault::Kind::kPowerCut, k, 0, 0}, states, at);
    if (HasFatalFailure()) return;
    const std::size_t pending = fault::PendingAtCut();
    if (pending == 0) continue;
    const fault::Plan variants[] = {{fault::Kind::kPowerCut, k, pending, 0},
                                    {fault::Kind::kPowerCut, k, pending, 100},
                                    {fault::Kind::kPowerCut, k, (pending + 1) / 2, 300}};
    for (const fault::Plan& plan : variants) {
      RunAndExpect(plan, states,
                   at + " keeping " + std::to_string(plan.survivors) + " torn " +
                       std::to_string(plan.torn_bytes));
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace norvane::store
