// Any settings file must be read and rewritten entry by entry without a
// crash or a hang, and an entry just written reads back as written.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/ini.h"
#include "tests/fuzz/scratch_file.h"

namespace {

const std::string& ScratchPath() {
  static const norvane::fuzz::ScratchFile file("settings", ".INI");
  return file.path();
}

// Letters, digits and inner blanks: a name every settings file can hold.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != ' ') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!norvane::fuzz::WriteScratch(ScratchPath(), {reinterpret_cast<const char*>(data), size}))
    return 0;

  const std::string& file = ScratchPath();
  norvane::ui::GetIniEntry("Sectors", "Count", "0", file);
  norvane::ui::GetIniEntry("Main", "XPos", "", file);
  // Section and entry names taken from the input itself, as a program would
  // have written them.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string section(text.substr(0, text.find_first_of("\n=]")));
  if (norvane::ui::PutIniEntry(section, "Entry", "value", file) && IsPlainName(section) &&
      norvane::ui::GetIniEntry(section, "Entry", "", file) != "value")
    std::abort();
  return 0;
}
