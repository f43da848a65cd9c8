#pragma once
// Records of a stored table as lines of delimited text, comma-separated,
// text fields in quotes: the record fields of the layout (groups resolved
// into their members, arrays into their elements, overlays left out) in
// declaration order. Memos are not part of the line.

#include <string>
#include <string_view>
#include <vector>

#include "drivers/delimited_record.h"
#include "store/record_layout.h"

namespace norvane::keel {

// The stored fields as declarations (groups, arrays and overlays as stored),
// for the routines of drivers/ and sheet/ that read declarations.
std::vector<drivers::FieldDeclaration> FieldDeclarations(const store::TableLayout& layout);

class RecordText {
 public:
  explicit RecordText(const store::TableLayout& layout);
  RecordText(const RecordText&) = delete;
  RecordText& operator=(const RecordText&) = delete;

  // The labels of the columns, comma-separated.
  std::string Columns() const;
  // One line for `record`, ended by a line feed.
  std::string Format(const char* record) const;
  // Fills `record` from the line that starts `text` (the fields the line
  // lacks stay blank) and returns the bytes the line took, its end included.
  std::size_t Parse(std::string_view text, char* record) const;

 private:
  std::vector<drivers::FieldDeclaration> fields_;
  std::vector<char> blank_;
  drivers::DelimitedSettings settings_;
  drivers::DelimitedLayout layout_;
};

}  // namespace norvane::keel
