// keel build FILE[\!TABLE] [--key LABEL] [--full], keel pack FILE[\!TABLE] and
// keel repair FILE: the store's key builds (from each key's rebuild mark, or
// in full), the pack that builds every key and then gives the file's unused
// end back, and the repair of the file's counter of issued numbers. Each
// needs the file alone.

#include <filesystem>
#include <ostream>

#include "drivers/consistency.h"
#include "platform/file.h"
#include "store/table_check.h"
#include "tools/keel/commands.h"
#include "tools/keel/examined_file.h"
#include "tools/keel/keel_error.h"
#include "tools/keel/stored_table.h"

namespace norvane::keel {
namespace {

using drivers::Operation;

constexpr std::int64_t kDefaultWaitSeconds = 10;
constexpr std::int64_t kLongestWaitSeconds = 86400;

// How long the command waits for other programs to close the file.
std::chrono::milliseconds WaitOption(const CommandLine& line) {
  const std::optional<std::string> wait = line.Value("--wait");
  return std::chrono::seconds(wait ? ParseCount(*wait, "--wait", 0, kLongestWaitSeconds)
                                   : kDefaultWaitSeconds);
}

void ReportKeys(StoredTable& table, std::ostream& out) {
  for (const store::KeyDescription& key : table.layout().keys) {
    if (key.is_dynamic()) continue;
    const drivers::KeyDeclaration& declared = table.Key(key.label.value_or(""));
    std::int32_t entries = 0;
    table.Require({Operation::kRECORDSkey, {}, &declared}, &entries);
    out << "  key " << declared.label << ": " << entries << " entries\n";
  }
}

}  // namespace

int RunBuild(const CommandLine& line, std::ostream& out) {
  StoredTable table(line.operand(0), platform::kReadWriteDenyWrite, WaitOption(line));
  const std::optional<std::string> key_label = line.Value("--key");
  const drivers::KeyDeclaration* key = key_label ? &table.Key(*key_label) : nullptr;
  if (line.Has("--full")) table.Require({Operation::kSEND, {}, nullptr, {"FULLBUILD=ON"}});
  table.Require({key ? Operation::kBUILDkey : Operation::kBUILDfile, {}, key});
  out << table.name() << ": " << (key ? "key " + key->label : std::string("keys")) << " built\n";
  ReportKeys(table, out);
  table.Close();
  return kExitSuccess;
}

int RunPack(const CommandLine& line, std::ostream& out) {
  StoredTable table(line.operand(0), platform::kReadWriteDenyWrite, WaitOption(line));
  const std::uintmax_t before = std::filesystem::file_size(table.file_path());
  table.Require({Operation::kPACK});
  table.Close();
  const std::uintmax_t after = std::filesystem::file_size(table.file_path());
  out << table.name() << ": packed, " << before << " bytes before, " << after << " after\n";
  return kExitSuccess;
}

// Every later ADD fails while the counter lies below a number in use: the
// repair raises it to the highest one, and leaves a sound counter alone.
int RunRepair(const CommandLine& line, std::ostream& out) {
  ExaminedFile file(line.operand(0), platform::kReadWriteDenyWrite, WaitOption(line));
  store::PageStore& store = file.store();
  std::uint32_t before = 0;
  try {
    if (int error = store.EnterWriteAccess()) FailWithStoreError(file.name(), error);
    before = store::RepairCounter(store);
    if (int error = store.LeaveWriteAccess()) FailWithStoreError(file.name(), error);
  } catch (const drivers::ConsistencyFailure& failure) {
    FailWithCorruption(file.name(), failure.number());
  }
  const std::uint32_t after = store::LastNumberIssued(store);
  if (after == before)
    out << file.name() << ": the last number issued, " << after
        << ", is not below any number in use; nothing changed\n";
  else
    out << file.name() << ": the last number issued raised from " << before << " to " << after << "\n";
  return kExitSuccess;
}

}  // namespace norvane::keel
