#include "store/store_files.h"

#include <map>
#include <mutex>

#include "platform/file.h"
#include "platform/names.h"
#include "drivers/error_codes.h"
#include "text/locale.h"

namespace norvane::store {
namespace {

std::mutex files_mutex;

// Open stores by their upper-cased full name. An entry lives as long as
// some user holds the store.
std::map<std::string, std::weak_ptr<PageStore>>& OpenFiles() {
  static std::map<std::string, std::weak_ptr<PageStore>> files;
  return files;
}

}  // namespace

std::string StoreFileFullName(const std::string& file_name) {
  return platform::FullPathName(file_name);
}

int AcquireStoreFile(const std::string& file_name, const OpenOptions& options,
                     std::shared_ptr<PageStore>& out) {
  const std::string identity = views::ToUpper(StoreFileFullName(file_name));
  std::lock_guard lock(files_mutex);
  auto& files = OpenFiles();
  if (auto found = files.find(identity); found != files.end()) {
    if ((out = found->second.lock())) return 0;
    files.erase(found);
  }
  std::unique_ptr<PageStore> opened;
  if (int error = PageStore::Open(file_name, options, opened)) {
    // System errors with a number of their own (file or path not found, ...) keep it.
    return error > 300 ? drivers::error::Open(error - 300) : error;
  }
  out = std::shared_ptr<PageStore>(opened.release());
  files[identity] = out;
  return 0;
}

}  // namespace norvane::store
