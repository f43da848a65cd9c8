#pragma once
// The store files a process has open: one PageStore per physical file,
// shared by every table and declaration that uses the file. Files are found
// by their full name without regard to case; the first opener's mode
// decides how the file is opened, and the last user's release closes it.

#include <memory>
#include <string>

#include "store/page_store.h"

namespace norvane::store {

// Opens `file_name` (a program file name without table part) or shares the
// open store of the same file. Returns 0 or an error of PageStore::Open.
int AcquireStoreFile(const std::string& file_name, const OpenOptions& options,
                     std::shared_ptr<PageStore>& out);

// The full name under which a program file name is shared.
std::string StoreFileFullName(const std::string& file_name);

}  // namespace norvane::store
