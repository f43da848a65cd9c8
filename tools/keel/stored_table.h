#pragma once
// A table of a store file opened through the store driver by its stored
// structure: a declaration without record, fields or memos takes the
// table's own definition. Its keys are then declared after the stored ones,
// so that key operations can name them.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "drivers/declaration.h"
#include "store/record_layout.h"
#include "tools/keel/file_statement.h"

namespace norvane::keel {

class StoredTable {
 public:
  // `name` is FILE or FILE\!TABLE. Throws KeelError when the table does not
  // open: a file that another program has open, a directory, a file the
  // user may not write each with a message of its own. A mode that denies
  // others retries for up to `wait` while another program has the file.
  StoredTable(std::string name, unsigned mode, std::chrono::milliseconds wait = {});
  // Closes the table when still open; a failure there is lost, so callers
  // that changed the table call Close first.
  ~StoredTable();
  StoredTable(const StoredTable&) = delete;
  StoredTable& operator=(const StoredTable&) = delete;

  // The full name of the open table (file and table part).
  const std::string& name() const { return full_name_; }
  // The store file's path in the file system.
  std::string file_path() const;
  const store::TableLayout& layout() const;
  // The record buffer the store reads into and adds from.
  char* record();

  // The declaration the statements run on (no fields: the stored ones apply).
  drivers::FileDeclaration& declaration() { return file_; }

  // The declared key whose label is `label` (without regard to case);
  // throws KeelError listing the keys when there is none.
  const drivers::KeyDeclaration& Key(std::string_view label) const;
  // The same for reading in the key's order: throws KeelError, saying how to
  // complete it, when the key's rebuild mark says records may be missing.
  const drivers::KeyDeclaration& CompleteKey(std::string_view label) const;

  // One file statement on the table: its error, or KeelError for Require.
  int Run(const Statement& statement, std::int32_t* result = nullptr) {
    return RunStatement(file_, statement, result);
  }
  void Require(const Statement& statement, std::int32_t* result = nullptr) {
    RequireStatement(file_, full_name_, statement, result);
  }
  // Closes the table, committing what is pending; throws KeelError on failure.
  void Close();
  // True when the last statement ended with a commit (in stream mode most
  // statements leave their changes pending).
  bool Committed() const;

 private:
  void Open(unsigned mode, std::chrono::milliseconds wait);
  [[noreturn]] void FailToOpen(unsigned mode, std::chrono::milliseconds waited) const;

  std::string name_;
  std::string full_name_;
  drivers::FileDeclaration file_;
  bool open_ = false;
};

}  // namespace norvane::keel
