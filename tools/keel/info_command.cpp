// keel info FILE: the file's header and pages, then each table with its
// record count and its keys with their entry counts and rebuild marks.

#include <ostream>

#include "drivers/consistency.h"
#include "store/page.h"
#include "store/record_bytes.h"
#include "tools/keel/commands.h"
#include "tools/keel/examined_file.h"
#include "tools/keel/keel_error.h"
#include "tools/keel/table_structure.h"

namespace norvane::keel {
namespace {

// Regions are measured in units of kUnit bytes, and a page of class k takes k units. If class 1
// spans units 1 to 5 and class 3 spans 7 to 13, `blocks` is 4 + 6 = 10 and `gaps` is 1 + 2 = 3;
// both are multiplied by kUnit when printed. The gap sum relies on the regions lying in class
// order.
void PrintPages(const store::FileHeader& header, std::ostream& out) {
  std::int64_t pages = 0;
  std::int64_t blocks = 0;
  std::int64_t gaps = 0;
  std::int32_t previous_end = 0;
  std::string classes;
  for (int k = 1; k <= store::kMaxClass; ++k) {
    // An empty class is passed over so that its position does not enter the gap sum.
    if (header.end[k] == header.start[k]) continue;
    const std::int32_t count = header.Blocks(k);
    pages += count;
    blocks += header.end[k] - header.start[k];
    gaps += header.start[k] - previous_end;
    previous_end = header.end[k];
    classes += "\n  class " + std::to_string(k) + " (" + std::to_string(k * store::kUnit) +
               " bytes): " + std::to_string(count) + " pages";
  }
  out << "pages: " << pages << " in " << blocks * store::kUnit << " bytes, " << gaps * store::kUnit
      << " bytes between regions" << classes << "\n";
}

void PrintHeader(ExaminedFile& file, std::ostream& out) {
  const store::FileHeader& header = file.store().header();
  out << "file: " << file.name() << "\n"
      << "size: " << file.Size() << " bytes\n"
      << "changes committed: " << header.change_count << "\n"
      << "last number issued: "
      << store::Big32(store::BytesView(reinterpret_cast<const char*>(header.last_number.data()), 4), 0)
      << "\n"
      << "root page: " << header.root << "\n"
      << "pending commit log: " << (header.log_pending() ? "yes" : "no") << "\n";
  PrintPages(header, out);
}

void PrintKeyStatistics(const store::StoreTable& table, std::ostream& out) {
  for (const store::KeyDescription& key : table.layout().keys) {
    out << "  key " << DescribeKey(table.layout(), key) << ": ";
    // Dynamic keys are left out before KeyStatistics is asked, since they have no stored entries
    // to count.
    if (key.is_dynamic()) {
      out << "built in memory only\n";
      continue;
    }
    const store::Statistics statistics = table.KeyStatistics(key.number);
    out << statistics.count << " entries, ";
    // `second` is the rebuild mark, with 0 meaning none: a count of 40 and a mark of 41 print "40
    // entries, to be rebuilt from record 41".
    if (statistics.second == 0)
      out << "complete\n";
    else
      out << "to be rebuilt from record " << statistics.second << "\n";
  }
}

// The table is open only for this call. Just the first line of DescribeLayout is used, because the
// keys are printed below with their statistics.
void PrintTable(ExaminedFile& file, const std::string& name, std::ostream& out) {
  std::unique_ptr<store::StoreTable> table = file.OpenTable(name);
  out << "table " << name << " (number " << table->number() << "): " << table->RecordCount()
      << " records, flags " << table->FlagsValue() << "\n"
      << "  " << DescribeLayout(table->layout()).front() << "\n";
  PrintKeyStatistics(*table, out);
}

}  // namespace

// The file is opened outside the try block so that the handler can still name it. Its destructor
// runs as the new exception leaves, and gives the store back.
int RunInfo(const CommandLine& line, std::ostream& out) {
  ExaminedFile file(line.operand(0));
  try {
    PrintHeader(file, out);
    for (const std::string& name : file.TableNames()) PrintTable(file, name, out);
  } catch (const drivers::ConsistencyFailure& failure) {
    // What was printed before the broken structure was met goes out ahead of the error message.
    out.flush();
    FailWithCorruption(file.name(), failure.number());
  }
  return kExitSuccess;
}

}  // namespace norvane::keel
