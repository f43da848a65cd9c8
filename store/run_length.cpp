#include "store/run_length.h"

#include <cstdint>
#include <cstring>

namespace norvane::store {
namespace {

constexpr std::size_t kMinRun = 4;

void PutCount(std::size_t value, std::string& out) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// Reads one LEB128 count; false when the stream ends inside it or the value
// is larger than any page could need.
bool GetCount(std::string_view stream, std::size_t& pos, std::size_t& value) {
  value = 0;
  for (int shift = 0; shift <= 21; shift += 7) {
    if (pos >= stream.size()) return false;
    const auto byte = static_cast<std::uint8_t>(stream[pos++]);
    value |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace

bool CompressRuns(std::string_view plain, std::string& out) {
  const std::size_t restore = out.size();
  std::size_t literal_start = 0;
  std::size_t i = 0;
  bool has_run = false;
  while (i < plain.size()) {
    std::size_t j = i + 1;
    while (j < plain.size() && plain[j] == plain[i]) ++j;
    if (j - i >= kMinRun) {
      PutCount(i - literal_start + 1, out);
      out.append(plain.substr(literal_start, i - literal_start + 1));
      PutCount(j - i - 1, out);
      literal_start = j;
      has_run = true;
    }
    i = j;
  }
  if (!has_run) {
    out.resize(restore);
    return false;
  }
  PutCount(plain.size() - literal_start, out);
  out.append(plain.substr(literal_start));
  return true;
}

bool DecompressRuns(std::string_view stream, std::size_t plain_size, std::string& out) {
  const std::size_t first = out.size();
  const std::size_t target = first + plain_size;
  out.resize(target);  // filled in place: one allocation for the whole output
  char* const data = out.data();
  std::size_t at = first;
  std::size_t pos = 0;
  while (at < target) {
    std::size_t literals = 0;
    if (!GetCount(stream, pos, literals)) return false;
    if (literals > stream.size() - pos || literals > target - at) return false;
    std::memcpy(data + at, stream.data() + pos, literals);
    at += literals;
    pos += literals;
    if (at == target) break;
    std::size_t repeats = 0;
    if (!GetCount(stream, pos, repeats)) return false;
    if (repeats > target - at) return false;
    if (repeats != 0) {
      if (at == first) return false;  // nothing to repeat
      std::memset(data + at, data[at - 1], repeats);
      at += repeats;
    }
  }
  return true;
}

}  // namespace norvane::store
