// Any environment file must be read and applied without a crash or a hang.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "text/locale.h"

namespace {

const std::string& ScratchPath() {
  static const std::string path = "/tmp/norvane_fuzz_env_" + std::to_string(getpid()) + ".ENV";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  norvane::views::ResetLocale();
  norvane::views::ApplyEnvironmentFile(ScratchPath());
  return 0;
}
