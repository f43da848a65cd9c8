// Any environment file must be read and applied without a crash or a hang.
#include <cstdint>
#include <cstdio>
#include <string>

#include "text/locale.h"
#include "tests/fuzz/scratch_file.h"

namespace {

const std::string& ScratchPath() {
  static const norvane::fuzz::ScratchFile file("env", ".ENV");
  return file.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!norvane::fuzz::WriteScratch(ScratchPath(), {reinterpret_cast<const char*>(data), size}))
    return 0;
  norvane::views::ResetLocale();
  norvane::views::ApplyEnvironmentFile(ScratchPath());
  return 0;
}
