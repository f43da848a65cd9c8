#include "store/store_transaction.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "drivers/consistency.h"
#include "store/record_bytes.h"
#include "store/store_errors.h"

namespace norvane::store {
namespace {

constexpr int kTooManyControlFiles = 2183;
constexpr std::size_t kMaxControlFiles = 100;
constexpr unsigned kReadWriteDenyNone = 0x42;
constexpr unsigned kReadDenyNone = 0x40;
const Bytes kMarkerKey("\xFF", 1);

struct TransactionState {
  std::string control_option;
  std::vector<std::string> collected;  // control files of the members, when no option is set
  std::vector<std::shared_ptr<PageStore>> members;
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

Bytes MarkerValue(std::uint32_t number) {
  Bytes value;
  PutLittle32(value, number);
  const std::string& option = Current().control_option;
  value += option.empty() ? std::string(kControlPlaceholder) : option;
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

int UnlistTransaction(std::uint32_t number, std::vector<std::unique_ptr<PageStore>>& controls) {
  int error = 0;
  for (auto& control : controls) {
    control->Delete(TransactionKey(number));
    int committed = control->Commit();
    control->LeaveWriteAccess();
    if (!error) error = committed;
  }
  controls.clear();
  return error;
}

// Lists the transaction in every control file: step 2 of a commit that spans
// several files. The number goes up until no control file lists it yet.
int ListTransaction(std::uint32_t& number, std::vector<std::unique_ptr<PageStore>>& controls) {
  const std::vector<std::string> names = ControlFiles();
  for (bool restart = true; restart;) {
    restart = false;
    controls.clear();
    for (const std::string& name : names) {
      std::unique_ptr<PageStore> control;
      if (int error = OpenControlFile(name, kReadWriteDenyNone, true, control)) return error;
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

void PutMarker(PageStore& file, std::uint32_t number) {
  if (file.Find(kMarkerKey)) file.Delete(kMarkerKey);
  file.Insert(Item::Make(kMarkerKey, MarkerValue(number)));
}

// Step 7 of a commit, and a rollback: every member leaves; one that still
// has changes discards them.
void EndTransaction() {
  TransactionState& state = Current();
  for (auto& member : state.members) {
    member->SetInTransaction(false);
    if (member->dirty()) member->Discard();
    member->LeaveWriteAccess();
  }
  state.members.clear();
  state.collected.clear();
}

int CommitSeveral(const std::vector<std::shared_ptr<PageStore>>& changed) {
  auto number = static_cast<std::uint32_t>(std::time(nullptr));
  std::vector<std::unique_ptr<PageStore>> controls;
  if (int error = ListTransaction(number, controls)) {
    UnlistTransaction(number, controls);
    return error;
  }
  std::vector<PageStore*> logged;
  for (const auto& member : changed) {
    PutMarker(*member, number);
    member->SetInTransaction(false);
    if (int error = member->CommitPhase1()) {
      for (PageStore* done : logged) done->DropPendingLog();
      UnlistTransaction(number, controls);
      return error;
    }
    logged.push_back(member.get());
  }
  if (int error = UnlistTransaction(number, controls)) {
    for (PageStore* done : logged) done->DropPendingLog();
    return error;
  }
  for (PageStore* done : logged) done->CommitPhase2();
  return 0;
}

}  // namespace

const std::string& ControlFileOption() { return Current().control_option; }

void SetControlFileOption(std::string_view name) { Current().control_option = name; }

int JoinTransaction(const std::shared_ptr<PageStore>& file, const std::string& full_name) {
  TransactionState& state = Current();
  if (InTransaction(*file)) return 0;
  if (state.control_option.empty()) {
    std::string control = DirectoryControlFile(full_name);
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
  members.erase(found);
}

int CommitTransaction() {
  std::vector<std::shared_ptr<PageStore>> changed;
  for (const auto& member : Current().members) {
    if (member->dirty()) changed.push_back(member);
  }
  int error = 0;
  if (changed.size() == 1) {
    changed.front()->SetInTransaction(false);
    error = changed.front()->Commit();
  } else if (changed.size() > 1) {
    error = CommitSeveral(changed);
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
  while ((error = OpenControlFile(control, kReadDenyNone, false, file)) == error::kAccessDenied) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (error) return true;
  return file->Find(TransactionKey(number)).has_value();
}

}  // namespace norvane::store
