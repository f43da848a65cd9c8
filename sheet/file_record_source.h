#pragma once
// The records of a declared file as a source for an export: in record order
// or in the order of one of its keys, read by NEXT into the file's record
// buffer. The file must be open.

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

}  // namespace norvane::sheet
