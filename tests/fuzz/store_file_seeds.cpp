// Writes the seed corpus of the store-file fuzz target: small valid store
// files made by the store itself, each prefixed with the byte that selects
// read (even) or write (odd) access.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "store/page_store.h"

namespace {

using norvane::store::Item;
using norvane::store::PageStore;

// A store of `count` items with keys of `key_bytes` and values of `value_bytes`,
// every third item deleted again when `with_deletes`.
bool MakeStore(const std::string& path, int count, int key_bytes, int value_bytes, bool with_deletes) {
  std::remove(path.c_str());
  norvane::store::OpenOptions options;
  options.create_if_missing = true;
  std::unique_ptr<PageStore> store;
  if (PageStore::Open(path, options, store) != 0) return false;
  store->EnterWriteAccess();
  store->BeginAccess();
  for (int i = 0; i < count; ++i) {
    std::string key = std::to_string(100000 + i * 7919 % 100000);
    key.resize(key_bytes, 'k');
    store->Insert(Item::Make(key, std::string(value_bytes, static_cast<char>('a' + i % 26))));
  }
  if (with_deletes) {
    for (int i = 0; i < count; i += 3) {
      std::string key = std::to_string(100000 + i * 7919 % 100000);
      key.resize(key_bytes, 'k');
      store->Delete(key);
    }
  }
  if (store->LeaveWriteAccess() != 0) return false;
  return store->Truncate() == 0;
}

void WriteSeed(const std::string& store_path, const std::string& seed_path, char access) {
  std::ifstream in(store_path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::ofstream(seed_path, std::ios::binary) << access << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::string scratch = dir + "/.scratch.KBF";
  struct Shape { const char* name; int count, key_bytes, value_bytes; bool deletes; };
  const Shape shapes[] = {
      {"empty", 0, 8, 0, false},
      {"small", 20, 8, 24, false},
      {"split", 400, 12, 40, true},
      {"wide", 60, 200, 900, true},
  };
  for (const Shape& shape : shapes) {
    if (!MakeStore(scratch, shape.count, shape.key_bytes, shape.value_bytes, shape.deletes)) {
      std::fprintf(stderr, "cannot make the %s store\n", shape.name);
      return 1;
    }
    WriteSeed(scratch, dir + "/" + shape.name + "_read", '\0');
    WriteSeed(scratch, dir + "/" + shape.name + "_write", '\1');
  }
  std::remove(scratch.c_str());
  return 0;
}
