// Plays arbitrary bytes as a page file. Each input is played as it is and
// once more with a sound key and checksum, so that the fuzzer reaches the
// records behind the header.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "report/page_file_player.h"

namespace {

class Nowhere final : public norvane::report::Surface {
 public:
  void Draw(const norvane::report::DrawOp& op) override { drawn += op.text.size() + 1; }
  size_t drawn = 0;
};

void Play(const std::vector<std::uint8_t>& file) {
  using namespace norvane::report;
  Nowhere surface;
  std::string error;
  SheetGeometry sheet{300, 300, 2400, 3300, 50, 50};
  PlayPageFile(file, surface, TargetFor(sheet), PlayOptions{2, 3}, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  Play(file);
  if (file.size() >= norvane::report::kPlaceableHeaderBytes) {
    const std::uint32_t key = norvane::report::kPlaceableKey;
    for (int i = 0; i < 4; ++i) file[i] = static_cast<std::uint8_t>(key >> (8 * i));
    std::uint16_t sum = norvane::report::HeaderChecksum(file.data());
    file[20] = sum & 0xFF, file[21] = sum >> 8;
    Play(file);
  }
  return 0;
}
