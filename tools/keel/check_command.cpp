// keel check FILE: the page store's walk of the tree and the regions, then
// each table's own items (TableCheck), then items of no table. Prints every
// fault and ends with status 1 when there is one.

#include <ostream>
#include <set>

#include "drivers/consistency.h"
#include "store/error_codes.h"
#include "store/record_items.h"
#include "tools/keel/commands.h"
#include "tools/keel/inspected_file.h"
#include "tools/keel/keel_error.h"
#include "tools/keel/table_check.h"
#include "tools/keel/table_structure.h"

namespace norvane::keel {
namespace {

// A badly broken file can have a fault per item: the first ones tell enough.
constexpr std::size_t kFaultsShown = 100;

std::string CorruptionFault(const drivers::ConsistencyFailure& failure) {
  return "reading stopped at a broken structure: internal error " + std::to_string(failure.number()) +
         " (" + failure.what() + ")";
}

// Items whose table number belongs to no table name: jumps from one table
// number to the next, since a table's items all start with its number.
void CheckForeignItems(store::PageStore& store, const std::set<store::TableNumber>& tables,
                       std::vector<std::string>& faults) {
  std::optional<store::Item> item = store.FindNextAbove("");
  while (item && store::ByteAt(item->key(), 0) != store::kItemTableName) {
    if (item->key().size() < store::kTablePrefixSize) {
      faults.push_back("an item with a key of " + std::to_string(item->key().size()) + " bytes");
      item = store.FindNextAbove(item->key());
      continue;
    }
    const store::Bytes prefix(item->key().substr(0, store::kTablePrefixSize));
    const store::TableNumber number = store::Big32(prefix, 0);
    if (!tables.count(number))
      faults.push_back("items of table number " + std::to_string(number) + ", which has no name");
    item = store.FindNextAbove(prefix + '\xFF');
  }
}

struct CheckResult {
  std::vector<std::string> faults;
  std::size_t tables = 0;
  std::size_t records = 0;
};

void CheckTables(InspectedFile& file, CheckResult& result) {
  std::set<store::TableNumber> numbers;
  for (const std::string& name : file.TableNames()) {
    ++result.tables;
    try {
      std::unique_ptr<store::StoreTable> table = file.OpenTable(name);
      numbers.insert(table->number());
      if (int error = StructureError(table->layout())) {
        result.faults.push_back("table " + name + ": " + StructureFault(error));
        continue;
      }
      TableCheck check(*table, "table " + name);
      for (std::string& fault : check.Run()) result.faults.push_back(std::move(fault));
      result.records += check.records();
    } catch (const drivers::ConsistencyFailure& failure) {
      result.faults.push_back("table " + name + ": " + CorruptionFault(failure));
    } catch (const StoreError& error) {
      result.faults.push_back("table " + name + ": does not open: " + error.what());
    }
  }
  CheckForeignItems(file.store(), numbers, result.faults);
}

CheckResult CheckFile(InspectedFile& file) {
  CheckResult result;
  try {
    result.faults = file.store().CheckConsistency();
    CheckTables(file, result);
  } catch (const drivers::ConsistencyFailure& failure) {
    result.faults.push_back(CorruptionFault(failure));
  }
  return result;
}

}  // namespace

int RunCheck(const CommandLine& line, std::ostream& out) {
  std::unique_ptr<InspectedFile> file;
  try {
    file = std::make_unique<InspectedFile>(line.operand(0));
  } catch (const StoreError& error) {
    if (error.code() != store::error_code::kInvalidDataFile) throw;
    out << "fault: " << error.what() << ": the header is not a store file's\n";
    return kExitFaults;
  }
  const CheckResult result = CheckFile(*file);
  for (std::size_t i = 0; i < result.faults.size() && i < kFaultsShown; ++i)
    out << "fault: " << result.faults[i] << "\n";
  if (result.faults.size() > kFaultsShown)
    out << "fault: ... " << result.faults.size() - kFaultsShown << " more faults not shown\n";
  out << file->name() << ": " << result.faults.size() << (result.faults.size() == 1 ? " fault" : " faults")
      << " in " << result.tables << (result.tables == 1 ? " table" : " tables") << " with "
      << result.records << " records\n";
  return result.faults.empty() ? kExitSuccess : kExitFaults;
}

}  // namespace norvane::keel
