#pragma once
// The records of a declared file as a source for an export: in record order
// or in the order of one of its keys, read by NEXT into the file's record
// buffer. The file must be open.

#include <optional>
#include <string_view>

#include "drivers/declaration.h"
#include "sheet/record_source.h"

namespace norvane::sheet {

class FileRecordSource : public RecordSource {
 public:
  // `key` null: record order; otherwise a key of `file`.
  FileRecordSource(drivers::FileDeclaration& file, const drivers::KeyDeclaration* key);
  int Next() override;

 private:
  drivers::FileDeclaration& file_;
  const drivers::KeyDeclaration* key_;
  bool started_ = false;
};

// The order the export offers first: the file's own record order.
inline constexpr std::string_view kRecordOrder = "By Record Number";

// The source for an order the export offers: kRecordOrder, or the label of
// one of the file's keys ("PEO:KeyLastName", compared without regard to
// case). Nothing for any other text: such an order reads no records.
std::optional<FileRecordSource> SourceInOrder(drivers::FileDeclaration& file,
                                              std::string_view order);

}  // namespace norvane::sheet
