// The common steps of the driver entry and the state rules, exercised through
// a probe driver that answers every operation and does no work of its own
// unless a test tells it to fail or to meet a consistency failure.

#include <gtest/gtest.h>

#include <map>

#include "drivers/consistency.h"
#include "platform/file.h"
#include "drivers/driver.h"
#include "drivers/error_state.h"
#include "platform/os_error.h"
#include "text/messages.h"

namespace norvane::drivers {
namespace {

using Op = Operation;

// Checks the steps common to driver calls: binding, state rules, error posting and result
// clearing. The probe's descriptor is given the complete operation table built here, from code 0
// to kOperationCount - 1, so a refusal comes from the common code and not from a gap in the
// driver. A test's Call sends an operation through RunDriverCall; the outcome is then read from
// the current error, the file's state word and the DriverCall. The probe notes the operations that
// reach it, which shows whether a refused call stopped before the driver's work. One test calls
// CheckOperation directly with state words of its own.
std::vector<Operation> AllOperations() {
  std::vector<Operation> all;
  for (int code = 0; code < kOperationCount; ++code) all.push_back(static_cast<Operation>(code));
  return all;
}

struct ProbeState : DriverFileState {};

class ProbeDriver : public Driver {
 public:
  ProbeDriver() : Driver(descriptor_) {}

  std::unique_ptr<DriverFileState> NewState() override { return std::make_unique<ProbeState>(); }
  // Counts the attempts, failed ones included, so tests can tell a reused state from one that was
  // bound again.
  int Bind(const FileDeclaration&, DriverFileState&) override {
    ++binds;
    return bind_error;
  }
  int Perform(Operation operation, FileDeclaration&, DriverFileState& state,
              DriverCall& call) override {
    // Recorded before anything can fail, so the list also holds operations that then return an
    // error or throw.
    performed.push_back(operation);
    // The text is filled in before the failures below, so a test can check that it is cleared when
    // the operation fails.
    if (operation == Op::kNAME || operation == Op::kGET_PROPERTY) call.text = state.name;
    if (operation == Op::kOPEN && mark_binding_failed) {
      // Leaves a state behind that is marked unusable, unlike bind_error, with which no state is
      // kept.
      state.binding_failed = true;
      return 47;
    }
    if (throw_on == operation) throw ConsistencyFailure(2172);
    // An operation without an entry succeeds with 0; a test sets an entry to make it return that
    // code from then on.
    auto failure = fail.find(operation);
    return failure == fail.end() ? 0 : failure->second;
  }

  int binds = 0;
  int bind_error = 0;
  bool mark_binding_failed = false;
  // kUnnamed0 serves as the value for none, since the tests do not call that operation.
  Operation throw_on = Op::kUnnamed0;
  std::map<Operation, int> fail;
  std::vector<Operation> performed;

 private:
  DriverDescriptor descriptor_{"PROBE", AllOperations(), {}, "Probe", nullptr};
};

class DriverEntryTest : public ::testing::Test {
 protected:
  DriverEntryTest() {
    file.name = Text("PROBE.DAT");
    // Key 0 keeps its default attributes as the ordinary key; key 1 is the index that must be
    // built before use.
    file.keys.resize(2);
    file.keys[1].attributes = kKeyDeclIndex;  // a dynamic index
  }

  int Call(Op operation, std::vector<std::int64_t> numbers = {},
           std::vector<std::string> texts = {}, const KeyDeclaration* key = nullptr) {
    // A fresh call removes text and result left by the previous one. RunDriverCall works on the
    // fixture's file, so state carries over between calls.
    call = DriverCall{};
    call.numbers = std::move(numbers);
    call.texts = std::move(texts);
    call.key = key;
    return RunDriverCall(driver, operation, file, call);
  }
  int Error() const { return CurrentError().code; }
  // A file without a state reads as 0, the same as a closed one; tests that care about the
  // difference look at file.state.
  std::uint32_t Word() const { return file.state ? file.state->state : 0; }
  void Open(std::int64_t mode = platform::kReadWriteDenyNone) {
    Call(Op::kOPEN, {mode});
    // A failed assertion returns from this helper only, so the test itself goes on after it.
    ASSERT_EQ(Error(), 0);
  }

  // Members are destroyed in reverse order, so the file, with the state this driver made, goes
  // before the driver.
  ProbeDriver driver;
  FileDeclaration file;
  DriverCall call;
};

TEST_F(DriverEntryTest, NextBeforeSetGives33AndLeavesStateUnchanged) {
  Open();
  const std::uint32_t before = Word();
  Call(Op::kNEXT);
  EXPECT_EQ(Error(), 33);
  EXPECT_EQ(CurrentError().file, "PROBE.DAT");
  EXPECT_EQ(Word(), before);
  EXPECT_TRUE(driver.performed.back() == Op::kOPEN) << "the driver's work must not run";
}

TEST_F(DriverEntryTest, OpenSetsAccessAndSharingBits) {
  struct Case {
    std::int64_t mode;
    std::uint32_t expected;
  };
  // The low digit is the access: 1 and 2 include writing, 0 does not. The high digit is the
  // sharing: 1, 2 and 3 count as exclusive, 0 and 4 do not. So 0x20 is exclusive without write
  // access, and 0x42 has write access but is shared.
  const Case cases[] = {
      {0x40, kOpen},
      {0x42, kOpen | kWriteAccess},
      {0x12, kOpen | kWriteAccess | kExclusive},
      {0x20, kOpen | kExclusive},
      {0x31, kOpen | kWriteAccess | kExclusive},
      {0x00, kOpen},
  };
  for (const Case& c : cases) {
    Call(Op::kOPEN, {c.mode});
    EXPECT_EQ(Word(), c.expected) << "mode " << c.mode;
    Call(Op::kCLOSE);
    // Closing clears the complete word, so the next mode starts from nothing.
    EXPECT_EQ(Word(), 0u);
  }
}

// Outcomes of the check for one operation from one state word, before the
// driver's work runs.
TEST_F(DriverEntryTest, CheckOutcomes) {
  struct Case {
    Op operation;
    std::uint32_t state;
    // A positive number is the error to post, 0 lets the operation run, and -1 stops it without an
    // error.
    int expected;
  };
  // The rows also pin which rule wins. kPUT with write access passes that rule and fails with 33
  // for want of a record. kBUILDfile runs on a closed file, but on an open one needs both write
  // access and exclusive use. While a build is running, kNEXT gives 92 even with a position,
  // whereas kNAME and kCLOSE go through.
  const Case cases[] = {
      {Op::kOPEN, kOpen, 52},                     // already open
      {Op::kCREATE, kOpen, 52},
      {Op::kCOPY, kOpen, 52},
      {Op::kREMOVE, kOpen, 52},
      {Op::kRENAME, kOpen, 52},
      {Op::kPUT, kOpen | kWriteAccess, 33},       // no current record
      {Op::kNEXT, 0, 37},                         // not open
      {Op::kCLOSE, kOpen | kInTransaction, 56},   // inside LOGOUT
      {Op::kLOGOUT, kOpen | kInTransaction, 56},
      {Op::kCOMMIT, 0, 37},
      {Op::kCOMMIT, kOpen, -1},                   // no transaction: nothing happens
      {Op::kLOCKfile, kOpen | kLocked, -1},       // second lock
      {Op::kUNLOCK, kOpen, -1},                   // unlock without a lock
      {Op::kADD, kOpen, 5},                       // read-only
      {Op::kEMPTY, kOpen | kWriteAccess, 63},     // not exclusive
      {Op::kBUILDfile, 0, 0},                     // the store opens the file itself
      {Op::kBUILDfile, kOpen | kExclusive, 5},
      {Op::kBUILDfile, kOpen | kWriteAccess, 63},
      {Op::kSTREAM, kOpen | kStreaming, -1},
      {Op::kNEXT, kOpen | kPositioned | kBuildRunning, 92},
      {Op::kNAME, kOpen | kBuildRunning, 0},
      {Op::kCLOSE, kOpen | kBuildRunning, 0},
      {Op::kSEND, 0, 0},
  };
  for (const Case& c : cases) {
    // Only the state word is filled in, so the outcome cannot depend on a key or a position text.
    CheckContext context;
    context.state = c.state;
    EXPECT_EQ(CheckOperation(c.operation, context), c.expected)
        << OperationName(c.operation) << " from state " << c.state;
  }
}

TEST_F(DriverEntryTest, SilentRefusalsPostNoError) {
  Open();
  Call(Op::kLOCKfile);
  ASSERT_EQ(Error(), 0);
  // Counted after the first lock. The second lock and the second unlock must not reach the driver,
  // so the list grows by one.
  const std::size_t performed = driver.performed.size();
  Call(Op::kLOCKfile);
  EXPECT_EQ(Error(), 0);
  Call(Op::kUNLOCK);
  Call(Op::kUNLOCK);
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(driver.performed.size(), performed + 1) << "only the first UNLOCK reaches the driver";
  EXPECT_EQ(Word() & kLocked, 0u);
}

TEST_F(DriverEntryTest, CloseInsideLogoutGives56AndKeepsFileOpen) {
  Open();
  Call(Op::kLOGOUT);
  Call(Op::kCLOSE);
  EXPECT_EQ(Error(), 56);
  EXPECT_TRUE(Word() & kOpen);
  // Committing ends the transaction, after which the same close is accepted.
  Call(Op::kCOMMIT);
  EXPECT_EQ(Error(), 0);
  Call(Op::kCLOSE);
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(Word(), 0u);
}

TEST_F(DriverEntryTest, HoldAppliesToTheNextReadOnly) {
  Open();
  Call(Op::kSETfile);
  // The hold does nothing to the record at hand; it only waits for the next read.
  Call(Op::kHOLDfile);
  EXPECT_TRUE(Word() & kHoldPending);
  Call(Op::kNEXT);
  // The read turns the pending hold into a held record. The read after it asks for no hold, so
  // both bits go.
  EXPECT_EQ(Word() & (kHeld | kHoldPending), kHeld);
  Call(Op::kNEXT);
  EXPECT_EQ(Word() & (kHeld | kHoldPending), 0u);
}

TEST_F(DriverEntryTest, FailedReadClearsItsErrorBitsAndTheWatch) {
  Open();
  Call(Op::kSETfile);
  // This read must succeed first, so that there is a record and a position for the failure to
  // clear.
  Call(Op::kNEXT);
  Call(Op::kWATCH);
  // From here on the probe answers kNEXT with 33, as at the end of a file.
  driver.fail[Op::kNEXT] = 33;
  Call(Op::kNEXT);
  EXPECT_EQ(Error(), 33);
  EXPECT_EQ(Word() & (kHasRecord | kPositioned | kFilePositioned | kWatchPending), 0u);
  EXPECT_TRUE(Word() & kOpen);
}

TEST_F(DriverEntryTest, HoldTimeoutKeepsThePosition) {
  Open();
  Call(Op::kSETfile);
  driver.fail[Op::kNEXT] = 43;
  Call(Op::kNEXT);
  EXPECT_EQ(Error(), 43);
  // Only kFilePositioned is dropped. kPositioned stays, unlike after error 33, so the read can be
  // tried again without a new kSETfile.
  EXPECT_EQ(Word() & (kPositioned | kFilePositioned), kPositioned);
}

TEST_F(DriverEntryTest, BlankPositionGives35) {
  Open();
  // An empty text and one of blanks count alike as no position. The probe does not look at the
  // text, so the 35 comes from the common checks.
  for (const char* position : {"", "    "}) {
    Call(Op::kRESETfile, {}, {position});
    EXPECT_EQ(Error(), 35);
    Call(Op::kREGETfile, {}, {position});
    EXPECT_EQ(Error(), 35);
  }
  // Zero bytes are not blanks, so this position is accepted; the length is passed to keep them in
  // the string.
  Call(Op::kRESETfile, {}, {std::string("\x01\0\0\0", 4)});
  EXPECT_EQ(Error(), 0);
}

TEST_F(DriverEntryTest, KeyChecks) {
  Open();
  // Has the same contents as key 0, so the 38 must come from its not being one of the file's own
  // keys.
  KeyDeclaration foreign;
  Call(Op::kSETkey, {}, {}, &foreign);
  EXPECT_EQ(Error(), 38);
  Call(Op::kSETkey, {}, {}, &file.keys[1]);
  EXPECT_EQ(Error(), 46) << "dynamic index not built";
  Call(Op::kSETkey, {}, {}, &file.keys[0]);
  EXPECT_EQ(Error(), 0) << "an ordinary key needs no build";
  // Building marks this index as usable, and the kSETkey refused before then succeeds.
  Call(Op::kBUILDdyn, {}, {"+PEO:Id"}, &file.keys[1]);
  EXPECT_EQ(Word() & kIndexBuilt, 0u) << "kept on the index, not the file";
  Call(Op::kSETkey, {}, {}, &file.keys[1]);
  EXPECT_EQ(Error(), 0);
  Call(Op::kCLOSE);
  Open();
  Call(Op::kSETkey, {}, {}, &file.keys[1]);
  EXPECT_EQ(Error(), 46) << "closing forgets the build";
}

TEST_F(DriverEntryTest, PostedZeroIsTheLastSystemError) {
  Open();
  platform::SetLastOsError(platform::kOsDiskFull);
  // Posting 0 does not mean success: the code and text are taken from the system error set just
  // before.
  PostError(0, "X");
  EXPECT_EQ(CurrentError().code, 339);
  EXPECT_EQ(CurrentError().text, "Handle Disk Full");
  Call(Op::kFLUSH);
  EXPECT_EQ(Error(), 0) << "every call starts with a clear error";
}

TEST_F(DriverEntryTest, ConsistencyFailureBecomesError90OnEveryLaterCall) {
  Open();
  driver.throw_on = Op::kSETfile;
  Call(Op::kSETfile);
  EXPECT_EQ(Error(), 90);
  EXPECT_EQ(CurrentError().text, "File System Error");
  EXPECT_EQ(CurrentError().file_error_code, "2172");
  EXPECT_EQ(CurrentError().file_error, "Possible data corruption in file");
  // The probe stops throwing, so the 90 on the next call can come only from the failure remembered
  // in the file's state.
  driver.throw_on = Op::kUnnamed0;
  const std::size_t performed = driver.performed.size();
  Call(Op::kRECORDSfile);
  EXPECT_EQ(Error(), 90);
  EXPECT_EQ(CurrentError().file_error_code, "2172");
  // The refused call never reached the driver. kNAME and kCLOSE still work after the failure, and
  // a close followed by an open makes the file usable again.
  EXPECT_EQ(driver.performed.size(), performed);
  Call(Op::kNAME);
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(call.text, "PROBE.DAT");
  Call(Op::kCLOSE);
  EXPECT_EQ(Error(), 0);
  Open();
  Call(Op::kRECORDSfile);
  EXPECT_EQ(Error(), 0);
}

TEST_F(DriverEntryTest, MessageOverrideReplacesTheCorruptionText) {
  views::SetMessageOverride(4101, "Damaged file");
  Open();
  driver.throw_on = Op::kSETfile;
  Call(Op::kSETfile);
  // Cleared before the checks, so the override does not reach other tests; the text was already
  // copied into the error when it was posted.
  views::ClearMessageOverrides();
  EXPECT_EQ(Error(), 90);
  EXPECT_EQ(CurrentError().file_error, "Damaged file");
}

TEST_F(DriverEntryTest, BindingFailureLeavesNoStateAndBindsAgain) {
  driver.bind_error = 79;
  Call(Op::kOPEN, {0x42});
  EXPECT_EQ(Error(), 79);
  EXPECT_EQ(file.state, nullptr);
  driver.bind_error = 0;
  Open();
  // One failed attempt and one successful one: a failed binding must not be remembered as done.
  EXPECT_EQ(driver.binds, 2);
}

TEST_F(DriverEntryTest, StateMarkedFailedIsRebuilt) {
  driver.mark_binding_failed = true;
  Call(Op::kOPEN, {0x42});
  EXPECT_EQ(Error(), 47);
  driver.mark_binding_failed = false;
  Open();
  // The first binding succeeded but its state was then marked as failed, so the next open has to
  // discard it and bind a second time.
  EXPECT_EQ(driver.binds, 2);
}

// Closing a file that was never used gives 37 without creating a state. kNAME does need one, and
// it answers with the declared name.
TEST_F(DriverEntryTest, CloseOfUnboundFileBindsNothing) {
  Call(Op::kCLOSE);
  EXPECT_EQ(Error(), 37);
  EXPECT_EQ(file.state, nullptr);
  Call(Op::kNAME);
  EXPECT_EQ(call.text, "PROBE.DAT");
}

TEST_F(DriverEntryTest, TextsAreRefreshedUnlessSetByProperty) {
  // The declaration refers to this buffer, so changing the characters changes the declared name
  // without touching the file declaration.
  char name[16] = "FIRST.DAT";
  file.name = Text(name);
  Call(Op::kNAME);
  EXPECT_EQ(call.text, "FIRST.DAT");
  std::snprintf(name, sizeof name, "SECOND.DAT");
  Call(Op::kNAME);
  EXPECT_EQ(call.text, "SECOND.DAT");
  file.state->name = "BYPROP.DAT";
  // With the flag set, the name in the state wins over the declared one and is no longer refreshed
  // at each call.
  file.state->name_by_property = true;
  Call(Op::kNAME);
  EXPECT_EQ(call.text, "BYPROP.DAT");
}

TEST_F(DriverEntryTest, TextResultIsEmptyOnFailure) {
  Open();
  driver.fail[Op::kGET_PROPERTY] = 35;
  // The probe has already put the file name into the text when it fails, so an empty result shows
  // that the entry removed it.
  Call(Op::kGET_PROPERTY, {0}, {"29462"});
  EXPECT_EQ(Error(), 35);
  EXPECT_EQ(call.text, "");
}

TEST_F(DriverEntryTest, RegisterReturnsTheDescriptorAndFreesClosedState) {
  Call(Op::kSEND, {}, {"register"});
  // The reference comes back as a number and as the same number in text, and it leads to the
  // probe's descriptor.
  EXPECT_GT(call.result, 0);
  EXPECT_EQ(call.text, std::to_string(call.result));
  ASSERT_NE(DescriptorByReference(call.result), nullptr);
  EXPECT_EQ(DescriptorByReference(call.result)->name, "PROBE");
  // Asking for the reference on a closed file leaves no state behind.
  EXPECT_EQ(file.state, nullptr);
  Open();
  Call(Op::kSEND, {}, {"REGISTER"});
  EXPECT_NE(file.state, nullptr) << "an open file keeps its state";
}

TEST_F(DriverEntryTest, EofErrorMakesTheResultOne) {
  Call(Op::kEOF);
  EXPECT_EQ(Error(), 37);
  // A loop that reads until the end therefore stops on a file that is not open.
  EXPECT_EQ(call.result, 1);
}

TEST_F(DriverEntryTest, RemoteDeclarationWithoutHookGives80) {
  // The probe would answer this kOPEN itself, so the 80 shows that a declaration marked as remote
  // is not handed to the local driver.
  file.runtime_flags = kServedRemotely;
  Call(Op::kOPEN, {0x42});
  EXPECT_EQ(Error(), 80);
}

TEST_F(DriverEntryTest, CodesOutsideTheOperationTableGive80) {
  // Valid codes run from 0 to kOperationCount - 1, so the list takes one below, the first one
  // above and two further out.
  for (int code : {-1, kOperationCount, 127, 128}) {
    Call(static_cast<Op>(code));
    EXPECT_EQ(Error(), 80) << "code " << code;
  }
}

TEST_F(DriverEntryTest, CallAfterAFailureClearsEveryPartOfTheError) {
  Open();
  driver.throw_on = Op::kSETfile;
  Call(Op::kSETfile);
  ASSERT_EQ(Error(), 90);
  // The close succeeds even after the consistency failure, and it must leave none of the texts
  // that error 90 filled in.
  Call(Op::kCLOSE);
  const ErrorState& error = CurrentError();
  EXPECT_EQ(error.code, 0);
  EXPECT_EQ(error.text, "");
  EXPECT_EQ(error.file, "");
  EXPECT_EQ(error.file_declaration, nullptr);
  EXPECT_EQ(error.file_error_code, "");
  EXPECT_EQ(error.file_error, "");
}

TEST_F(DriverEntryTest, ActivityBitsAccumulate) {
  Open();
  // The open has set bits of its own; starting from 0 leaves only those of the two calls below.
  file.state->activity = 0;
  Call(Op::kSETfile);
  Call(Op::kNEXT);
  // The bits are combined, not added: 0x25 and 0x15 share 0x05, so the word is 0x35.
  EXPECT_EQ(file.state->activity, 0x25u | 0x15u);
}

TEST_F(DriverEntryTest, DestroyClosesAndFreesTheState) {
  Open();
  Call(Op::kDESTROY);
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(file.state, nullptr);
  // The driver sees an ordinary close as its last operation, not kDESTROY; freeing the state is
  // done by the entry.
  EXPECT_EQ(driver.performed.back(), Op::kCLOSE);
}

}  // namespace
}  // namespace norvane::drivers
