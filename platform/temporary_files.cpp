#include "platform/temporary_files.h"

#include <unistd.h>

#include <mutex>
#include <set>

namespace norvane::platform {
namespace {

struct Registry {
  std::mutex mutex;
  std::set<std::string> paths;
};

// Never destroyed: threads may still delete their files while the process
// ends.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

void DeleteTemporaryFiles() {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.mutex);
  // The files may still be open: the process is ending, so no share mode
  // is asked.
  for (const std::string& path : registry.paths) ::unlink(path.c_str());
  registry.paths.clear();
}

namespace temporary_files {

void Made(const std::string& path) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.mutex);
  registry.paths.insert(path);
}

void Gone(const std::string& path) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.mutex);
  registry.paths.erase(path);
}

}  // namespace temporary_files
}  // namespace norvane::platform
