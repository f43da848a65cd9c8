#pragma once
// A store file opened for looking inside, below the driver: its header, its
// tables by name and each table's own items. Opened read-only, sharing with
// every other user, unless a repair asks for more; recovery of an
// interrupted commit runs as for any open. Reading may throw
// drivers::ConsistencyFailure when a structure is broken.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "store/page_store.h"
#include "store/store_table.h"

namespace norvane::keel {

class ExaminedFile {
 public:
  // `file_name` is a program file name without a table part; the store's
  // default extension is added when it has none. A `mode` that denies
  // others waits up to `wait` while another program has the file open.
  // Throws KeelError.
  explicit ExaminedFile(const std::string& file_name, unsigned mode = platform::kReadDenyNone,
                        std::chrono::milliseconds wait = {});
  ~ExaminedFile();
  ExaminedFile(const ExaminedFile&) = delete;
  ExaminedFile& operator=(const ExaminedFile&) = delete;

  const std::string& name() const { return name_; }
  store::PageStore& store() { return *store_; }
  std::uint64_t Size();

  // Every table name of the file, in name order.
  std::vector<std::string> TableNames();
  // Opens a table by its stored structure; throws KeelError when it is absent.
  std::unique_ptr<store::StoreTable> OpenTable(const std::string& table);

 private:
  std::string name_;
  std::shared_ptr<store::PageStore> store_;
};

}  // namespace norvane::keel
