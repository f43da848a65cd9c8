// Any file opened as a store must be read, walked and written to with clear
// errors only: no crash, no hang. The first byte chooses read access or
// write access (which also repairs a pending log and commits one item).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "drivers/consistency.h"
#include "store/page_store.h"
#include "tests/fuzz/scratch_file.h"

namespace {

const std::string& ScratchPath() {
  static const norvane::fuzz::ScratchFile file("store", ".KBF");
  return file.path();
}

// Every item found walking is also looked for by its key, and a key just
// after it: with no cache budget, those finds search leaves held by their
// images alone.
void Walk(norvane::store::PageStore& store) {
  std::string key;
  for (int step = 0; step < 100000; ++step) {
    auto item = store.FindNextAbove(key);
    if (!item) break;
    key = std::string(item->key());
    store.Find(key);
    store.Find(key + '\0');
  }
  store.CheckConsistency();
}

void Exercise(bool write) {
  norvane::store::OpenOptions options;
  options.mode = write ? 0x42 : 0x40;
  options.cache_budget = 0;
  std::unique_ptr<norvane::store::PageStore> store;
  if (norvane::store::PageStore::Open(ScratchPath(), options, store) != 0) return;
  try {
    if (store->BeginAccess() != 0) return;
    Walk(*store);
    if (write && store->EnterWriteAccess() == 0 && store->BeginAccess() == 0) {
      store->Delete("fuzz");
      store->Insert(norvane::store::Item::Make("fuzz", "value"));
      store->LeaveWriteAccess();
    }
    store->EndAccess();
  } catch (const norvane::drivers::ConsistencyFailure&) {
    // The store reports the damage; the file is marked failed.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (!norvane::fuzz::WriteScratch(ScratchPath(), {reinterpret_cast<const char*>(data) + 1, size - 1}))
    return 0;
  Exercise((data[0] & 1) != 0);
  return 0;
}
