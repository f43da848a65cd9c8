// Any text imported into a table must give records or named faults per
// line, without a crash or a hang: the lines are split strictly, each is
// read against the columns, and a line that reads is written as a line
// that reads back to the same text. The first byte picks the delimiter (or detection)
// and whether long texts are cut.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "store/record_layout.h"
#include "tools/keel/import_lines.h"
#include "tools/keel/record_text.h"
#include "tests/fuzz/fuzz_fields.h"

namespace {

using norvane::drivers::FieldDeclaration;
using norvane::drivers::FieldType;

using norvane::fuzz::Field;

// A LONG, a STRING(8), a CSTRING(6), a PSTRING(5), a DECIMAL(5,2), a
// REAL, a SHORT, a BYTE and an array of two ULONGs.
const norvane::store::TableLayout& Layout() {
  static const norvane::store::TableLayout layout = [] {
    std::vector<char> record(45);
    norvane::drivers::FileDeclaration file;
    file.record_length = static_cast<std::uint32_t>(record.size());
    file.record = record.data();
    FieldDeclaration group = Field(FieldType::kGroup, 0, file.record_length, "F:RECORD");
    group.group_fields = 9;
    FieldDeclaration decimal = Field(FieldType::kDecimal, 23, 3, "F:PRICE");
    decimal.digits = 5;
    decimal.decimal_places = 2;
    FieldDeclaration pair = Field(FieldType::kULong, 37, 4, "F:PAIR");
    pair.dimensions = {2};
    file.fields = {group,
                   Field(FieldType::kLong, 0, 4, "F:ID"),
                   Field(FieldType::kString, 4, 8, "F:NAME"),
                   Field(FieldType::kCString, 12, 6, "F:CODE"),
                   Field(FieldType::kPString, 18, 5, "F:TAG"),
                   decimal,
                   Field(FieldType::kReal, 26, 8, "F:WEIGHT"),
                   Field(FieldType::kShort, 34, 2, "F:COUNT"),
                   Field(FieldType::kByte, 36, 1, "F:FLAG"),
                   pair};
    norvane::store::TableLayout bound;
    if (int error = norvane::store::BindLayout(file, bound)) {
      std::fprintf(stderr, "layout not bound: error %d\n", error);
      std::abort();
    }
    return bound;
  }();
  return layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const norvane::keel::RecordText record_text(Layout());
  constexpr char kDelimiters[] = {',', ';', '\t', '|'};
  const char delimiter = data[0] & 4 ? kDelimiters[data[0] & 3]
                                     : norvane::keel::DetectDelimiter(text, record_text.columns());
  const bool cut_texts = (data[0] & 8) != 0;

  std::vector<char> record(Layout().record_length), again(Layout().record_length);
  norvane::keel::ImportLines lines(text, delimiter);
  std::size_t previous_line = 0;
  while (std::optional<norvane::keel::ImportLine> line = lines.Next()) {
    if (line->number <= previous_line) std::abort();  // every line moves the reading on
    previous_line = line->number;
    if (!line->fault.empty()) continue;
    record_text.IsHeader(line->fields);
    if (!record_text.Read(line->fields, record.data(), cut_texts).empty()) continue;
    // What a dump writes of the record imports back unchanged.
    const std::string formatted = record_text.Format(record.data());
    norvane::keel::ImportLines back(formatted, ',');
    const std::optional<norvane::keel::ImportLine> reread = back.Next();
    if (!reread || !reread->fault.empty() ||
        !record_text.Read(reread->fields, again.data(), false).empty() ||
        record_text.Format(again.data()) != formatted)
      std::abort();
  }
  return 0;
}
