// keel check FILE: the store's full check of the file (the tree and the
// regions, each table's own items, items of no table). Prints every fault
// and ends with status 1 when there is one, with the command that repairs a
// counter below the numbers in use. Keys left to rebuild are no fault, but
// are named with the way to complete them.

#include <ostream>

#include "drivers/error_codes.h"
#include "store/table_check.h"
#include "tools/keel/commands.h"
#include "tools/keel/examined_file.h"
#include "tools/keel/keel_error.h"

namespace norvane::keel {
namespace {

// A badly broken file can have a fault per item: the first ones tell enough.
constexpr std::size_t kFaultsShown = 100;

}  // namespace

int RunCheck(const CommandLine& line, std::ostream& out) {
  std::unique_ptr<ExaminedFile> file;
  try {
    file = std::make_unique<ExaminedFile>(line.operand(0));
  } catch (const StoreError& error) {
    if (error.code() != drivers::error::kInvalidDataFile) throw;
    out << "fault: " << error.what() << ": the header is not a store file's\n";
    return kExitFaults;
  }
  const store::StoreFileCheck result = store::CheckStoreFile(file->store());
  for (std::size_t i = 0; i < result.faults.size() && i < kFaultsShown; ++i)
    out << "fault: " << result.faults[i] << "\n";
  if (result.faults.size() > kFaultsShown)
    out << "fault: ... " << result.faults.size() - kFaultsShown << " more faults not shown\n";
  if (result.counter_behind)
    out << "repair: keel repair " << line.operand(0) << " raises the counter to the highest number in use\n";
  for (const std::string& key : result.keys_to_build)
    out << "incomplete: " << key << " (records from there on may be missing from it; keel build "
        << line.operand(0) << " completes it)\n";
  out << file->name() << ": " << result.faults.size() << (result.faults.size() == 1 ? " fault" : " faults")
      << " in " << result.tables << (result.tables == 1 ? " table" : " tables") << " with "
      << result.records << " records\n";
  return result.faults.empty() ? kExitSuccess : kExitFaults;
}

}  // namespace norvane::keel
