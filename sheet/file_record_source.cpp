#include "sheet/file_record_source.h"

#include "drivers/operations.h"
#include "sheet/file_statement.h"

namespace norvane::sheet {

FileRecordSource::FileRecordSource(drivers::FileDeclaration& file,
                                   const drivers::KeyDeclaration* key)
    : file_(file), key_(key) {}

int FileRecordSource::Next() {
  using drivers::Operation;
  if (!started_) {
    started_ = true;
    const int error = key_ ? RunStatement(file_, Operation::kSETkey, {}, key_)
                           : RunStatement(file_, Operation::kSETfile);
    if (error) return error;
  }
  return RunStatement(file_, Operation::kNEXT);
}

}  // namespace norvane::sheet
