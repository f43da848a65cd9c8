/*
 * Turns a declared file into a stream of records: an order text picks a key or the record order,
 * and each read steps through the file by driver statements. The first read issues a SET to
 * position the file, and later ones go straight to NEXT.
 */
#include "sheet/file_record_source.h"

#include <algorithm>
#include <cctype>

#include "drivers/operations.h"
#include "drivers/file_statement.h"

namespace norvane::sheet {

FileRecordSource::FileRecordSource(drivers::FileDeclaration& file,
                                   const drivers::KeyDeclaration* key)
    : file_(file), key_(key) {}

int FileRecordSource::Next() {
  using drivers::Operation;
  if (!started_) {
    started_ = true;
    const int error = key_ ? RunStatement(file_, {Operation::kSETkey, key_})
                           : RunStatement(file_, Operation::kSETfile);
    if (error) return error;
  }
  return RunStatement(file_, Operation::kNEXT);
}

std::optional<FileRecordSource> SourceInOrder(drivers::FileDeclaration& file,
                                              std::string_view order) {
  if (order == kRecordOrder) return FileRecordSource(file, nullptr);
  const auto same_label = [order](const drivers::KeyDeclaration& key) {
    return std::equal(order.begin(), order.end(), key.label.begin(), key.label.end(),
                      [](char a, char b) {
                        // The cast matters: toupper is undefined for a negative char other than
                        // EOF.
                        return std::toupper(static_cast<unsigned char>(a)) ==
                               std::toupper(static_cast<unsigned char>(b));
                      });
  };
  const auto key = std::find_if(file.keys.begin(), file.keys.end(), same_label);
  if (key == file.keys.end()) return std::nullopt;
  // The source keeps a pointer into file.keys, so that container must not change while the source
  // is in use.
  return FileRecordSource(file, &*key);
}

}  // namespace norvane::sheet
