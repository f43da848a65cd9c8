#include "store/store_transaction.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "drivers/consistency.h"
#include "platform/file.h"
#include "store/record_bytes.h"
#include "drivers/error_codes.h"

namespace norvane::store {
namespace {

constexpr int kTooManyControlFiles = 2183;
constexpr std::size_t kMaxControlFiles = 100;
const Bytes kMarkerKey("\xFF", 1);

struct TransactionState {
  std::string control_option;
  std::vector<std::string> collected;  // control files of the members, when no option is set
  std::vector<std::shared_ptr<PageStore>> members;
  std::vector<std::string> member_controls;  // each member's own control file, in step
  std::uint32_t last_number = 0;       // numbers are never used twice by one process
};

TransactionState& Current() {
  static TransactionState state;
  return state;
}

std::string DirectoryControlFile(std::string_view data_file) {
  std::size_t slash = data_file.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? "" : data_file.substr(0, slash + 1));
  return name + std::string(kControlFileName);
}

std::vector<std::string> ControlFiles() {
  const TransactionState& state = Current();
  if (!state.control_option.empty()) return {state.control_option};
  return state.collected;
}

Bytes TransactionKey(std::uint32_t number) {
  Bytes key;
  PutBig32(key, number);
  return key;
}

// The control file that decides the transaction: the set one, or the first
// collected one. Several directories' control files all list the
// transaction, but only the deciding one's commit is the commit point, so
// that every member's recovery asks the same file.
const std::string& DecidingControlFile() {
  const TransactionState& state = Current();
  return state.control_option.empty() ? state.collected.front() : state.control_option;
}

// The marker names the deciding control file: as the placeholder when it is
// the member's own directory's, else by its name.
Bytes MarkerValue(std::uint32_t number, const std::string& member_control) {
  Bytes value;
  PutLittle32(value, number);
  const std::string& deciding = DecidingControlFile();
  const bool own_directory = Current().control_option.empty() && member_control == deciding;
  value += own_directory ? std::string(kControlPlaceholder) : deciding;
  PutByte(value, 0);
  return value;
}

int OpenControlFile(const std::string& name, unsigned mode, bool create,
                    std::unique_ptr<PageStore>& out) {
  OpenOptions options;
  options.mode = mode;
  options.create_if_missing = create;
  return PageStore::Open(name, options, out);
}

int Unlist(std::uint32_t number, PageStore& control) {
  control.Delete(TransactionKey(number));
  const int committed = control.Commit();
  control.LeaveWriteAccess();
  return committed;
}

void UnlistTransaction(std::uint32_t number, std::vector<std::unique_ptr<PageStore>>& controls) {
  for (auto& control : controls) Unlist(number, *control);
  controls.clear();
}

// Lists the transaction in every control file, the first thing a commit
// that spans several files does once the transaction has a number. The
// number goes up until no control file lists it yet.
int ListTransaction(std::uint32_t& number, std::vector<std::unique_ptr<PageStore>>& controls) {
  const std::vector<std::string> names = ControlFiles();
  for (bool restart = true; restart;) {
    restart = false;
    controls.clear();
    for (const std::string& name : names) {
      std::unique_ptr<PageStore> control;
      if (int error = OpenControlFile(name, platform::kReadWriteDenyNone, true, control)) return error;
      if (int error = control->EnterWriteAccess()) return error;
      if (control->Find(TransactionKey(number))) {
        control->LeaveWriteAccess();
        UnlistTransaction(number, controls);
        ++number;
        restart = true;
        break;
      }
      control->Insert(Item::Make(TransactionKey(number)));
      if (int error = control->Commit()) return error;
      controls.push_back(std::move(control));
    }
  }
  return 0;
}

void PutMarker(PageStore& file, std::uint32_t number, const std::string& member_control) {
  if (file.Find(kMarkerKey)) file.Delete(kMarkerKey);
  file.Insert(Item::Make(kMarkerKey, MarkerValue(number, member_control)));
}

std::uint32_t NewTransactionNumber() {
  TransactionState& state = Current();
  state.last_number = std::max(static_cast<std::uint32_t>(std::time(nullptr)), state.last_number + 1);
  return state.last_number;
}

// The end of a commit or of a rollback: every member leaves; one that still
// has changes discards them.
void EndTransaction() {
  TransactionState& state = Current();
  for (auto& member : state.members) {
    member->SetInTransaction(false);
    if (member->dirty()) member->Discard();
    member->LeaveWriteAccess();
  }
  state.members.clear();
  state.member_controls.clear();
  state.collected.clear();
}

// Runs `step` of a commit whose outcome is decided: a store that fails in it
// is marked failed and says so at its next use, and recovery finishes what
// the step leaves undone.
template <typename Step>
void AfterDecision(Step&& step) {
  try {
    step();
  } catch (const drivers::ConsistencyFailure&) {
  }
}

// A commit that did not reach its commit point: every member's log is
// dropped. A log that cannot be dropped stays undecided, since the
// transaction stays listed.
int DropLogs(const std::vector<PageStore*>& logged, int error) {
  for (PageStore* done : logged) AfterDecision([&] { done->DropPendingLog(); });
  return error;
}

// Commits several files: lists the transaction, marks each changed member
// and writes its log (phase 1), unlists the transaction from the deciding
// control file (the commit point), then from the others, and applies each
// member's log (phase 2). From the first member's phase 1 on, a failure leaves the transaction listed: a member
// whose log could not be dropped then still finds it undecided, as after a
// crash.
int CommitSeveral(const std::vector<std::size_t>& changed) {
  TransactionState& state = Current();
  std::uint32_t number = NewTransactionNumber();
  std::vector<std::unique_ptr<PageStore>> controls;
  if (int error = ListTransaction(number, controls)) {
    UnlistTransaction(number, controls);
    return error;
  }
  state.last_number = std::max(state.last_number, number);
  std::vector<PageStore*> logged;
  try {
    for (std::size_t member : changed) {
      PageStore& file = *state.members[member];
      PutMarker(file, number, state.member_controls[member]);
      file.SetInTransaction(false);
      if (int error = file.CommitPhase1()) return DropLogs(logged, error);
      logged.push_back(&file);
    }
    // The commit point: the deciding control file (the first listed) lets
    // go of the transaction.
    if (int error = Unlist(number, *controls.front())) return DropLogs(logged, error);
  } catch (const drivers::ConsistencyFailure&) {
    DropLogs(logged, 0);
    throw;
  }
  for (std::size_t i = 1; i < controls.size(); ++i) {
    AfterDecision([&] { Unlist(number, *controls[i]); });
  }
  for (PageStore* done : logged) AfterDecision([&] { done->CommitPhase2(); });
  return 0;
}

}  // namespace

const std::string& ControlFileOption() { return Current().control_option; }

void SetControlFileOption(std::string_view name) { Current().control_option = name; }

int JoinTransaction(const std::shared_ptr<PageStore>& file, const std::string& full_name) {
  TransactionState& state = Current();
  if (InTransaction(*file)) return 0;
  if (state.control_option.empty()) {
    const std::string control = DirectoryControlFile(full_name);
    if (std::find(state.collected.begin(), state.collected.end(), control) == state.collected.end()) {
      if (state.collected.size() >= kMaxControlFiles) {
        throw drivers::ConsistencyFailure(kTooManyControlFiles);
      }
      state.collected.push_back(control);
    }
  }
  if (int error = file->EnterWriteAccess()) return error;
  file->SetInTransaction(true);
  state.members.push_back(file);
  state.member_controls.push_back(DirectoryControlFile(full_name));
  return 0;
}

bool InTransaction(const PageStore& file) {
  const auto& members = Current().members;
  return std::any_of(members.begin(), members.end(),
                     [&](const auto& member) { return member.get() == &file; });
}

void LeaveTransaction(const PageStore& file) {
  auto& members = Current().members;
  auto found = std::find_if(members.begin(), members.end(),
                            [&](const auto& member) { return member.get() == &file; });
  if (found == members.end()) return;
  (*found)->SetInTransaction(false);
  (*found)->Discard();
  Current().member_controls.erase(Current().member_controls.begin() + (found - members.begin()));
  members.erase(found);
}

int CommitTransaction() {
  const auto& members = Current().members;
  std::vector<std::size_t> changed;
  for (std::size_t member = 0; member < members.size(); ++member) {
    if (members[member]->dirty()) changed.push_back(member);
  }
  int error = 0;
  try {
    if (changed.size() == 1) {
      PageStore& file = *members[changed.front()];
      file.SetInTransaction(false);
      error = file.Commit();
    } else if (changed.size() > 1) {
      error = CommitSeveral(changed);
    }
  } catch (const drivers::ConsistencyFailure&) {
    EndTransaction();  // a broken structure ends the transaction too
    throw;
  }
  EndTransaction();
  return error;
}

void RollbackTransaction() { EndTransaction(); }

bool CommitUndecided(PageStore& pending, const std::string& data_file_name) {
  std::optional<Item> marker = pending.Find(kMarkerKey);
  if (!marker) return false;
  BytesView value = marker->value();
  if (value.size() < 5) return true;
  const std::uint32_t number = little_endian::Get32(value, 0);
  std::string control(value.substr(4, value.find('\0', 4) - 4));
  if (control == kControlPlaceholder) control = DirectoryControlFile(data_file_name);
  std::unique_ptr<PageStore> file;
  int error;
  while ((error = OpenControlFile(control, platform::kReadDenyNone, false, file)) == drivers::error::kAccessDenied) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (error) return true;
  return file->Find(TransactionKey(number)).has_value();
}

}  // namespace norvane::store
