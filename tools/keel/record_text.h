#pragma once
// Records of a stored table as lines of delimited text, comma-separated,
// text fields in quotes: the record fields of the layout (groups resolved
// into their members, arrays into their elements, overlays left out) in
// declaration order. Memos are not part of the line. Reading a line back is
// strict: every field must hold a value its column can store unchanged.

#include <string>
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
  std::size_t columns() const { return layout_.elements.size(); }
  // True when `fields` name the columns in order (labels with or without
  // their prefix, in any case): the header line of a file.
  bool IsHeader(const std::vector<std::string>& fields) const;
  // Fills `record` from the texts of one line's fields: one per column
  // (empty ones beyond them are allowed), numbers whole and in their
  // column's range, texts that fit (longer ones are cut only with
  // `cut_texts`). Returns what is wrong, empty when the line fits.
  std::string Read(const std::vector<std::string>& fields, char* record, bool cut_texts) const;

 private:
  std::vector<drivers::FieldDeclaration> fields_;
  std::vector<char> blank_;
  drivers::DelimitedSettings settings_;
  drivers::DelimitedLayout layout_;
};

}  // namespace norvane::keel
