#include "store/run_length.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "store/item.h"

namespace norvane::store {
namespace {

constexpr std::size_t kMinRun = 4;

char* PutCount(std::size_t value, char* out) {
  while (value >= 0x80) {
    *out++ = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}

char* PutLiterals(std::string_view literals, char* out) {
  out = PutCount(literals.size(), out);
  std::memcpy(out, literals.data(), literals.size());
  return out + literals.size();
}

// The longest stream `plain_size` bytes can give. A group other than the last
// covers L + R - 1 plain bytes (L literals, the last of them starting a run of
// R >= 4 bytes) with L literals and two counts, and a count of v takes at most
// 1 + v / 128 bytes; so no group outgrows what it covers by more than 1/128 of
// it, and the last group adds at most one byte more.
std::size_t MaxStreamSize(std::size_t plain_size) { return plain_size + plain_size / 128 + 2; }

// The first position at or after `from` where kMinRun equal bytes start, or
// plain.size() when there is none. Each test of a neighbouring pair rules out
// every start whose run would need that pair, so literal bytes are mostly
// passed over three at a time. `from` must not continue a stretch of equal
// bytes begun before it, so that the position found starts its stretch.
std::size_t FindRun(std::string_view plain, std::size_t from) {
  std::size_t at = from;
  while (at + kMinRun <= plain.size()) {
    if (plain[at + 2] != plain[at + 3]) {
      at += 3;
    } else if (plain[at + 1] != plain[at + 2]) {
      at += 2;
    } else if (plain[at] != plain[at + 1]) {
      at += 1;
    } else {
      return at;
    }
  }
  return plain.size();
}

// Where the stretch of bytes equal to plain[start] ends.
std::size_t RunEnd(std::string_view plain, std::size_t start) {
  return start + 1 + SharedLength(plain.substr(start), plain.substr(start + 1));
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
  std::size_t run = FindRun(plain, 0);
  if (run == plain.size()) return false;
  // Room for the longest stream, written through a pointer and cut to size.
  const std::size_t start = out.size();
  out.resize(start + MaxStreamSize(plain.size()));
  char* at = out.data() + start;
  std::size_t literal_start = 0;
  while (run != plain.size()) {
    const std::size_t end = RunEnd(plain, run);
    // The run's first byte closes the literals; the rest are its repeats.
    at = PutLiterals(plain.substr(literal_start, run + 1 - literal_start), at);
    at = PutCount(end - run - 1, at);
    literal_start = end;
    run = FindRun(plain, end);
  }
  at = PutLiterals(plain.substr(literal_start), at);
  out.resize(static_cast<std::size_t>(at - out.data()));
  return true;
}

bool DecompressRuns(std::string_view stream, std::size_t plain_size, std::string& out) {
  thread_local RunDecoder decoder;
  decoder.Start(stream, plain_size, true);
  if (!decoder.DecodeTo(plain_size)) return false;
  out.append(decoder.plain());
  return true;
}

void RunDecoder::Start(std::string_view stream, std::size_t plain_size, bool compressed) {
  stream_ = stream;
  plain_size_ = plain_size;
  compressed_ = compressed;
  failed_ = false;
  pos_ = 0;
  if (!compressed) {
    // The stream is the plain bytes: as many of them as it holds are there.
    at_ = std::min(plain_size, stream.size());
    plain_data_ = stream.data();
    return;
  }
  at_ = 0;
  if (buffer_.size() < plain_size + kSlack) buffer_.resize(plain_size + kSlack);
  plain_data_ = buffer_.data();
}

// The places are kept in locals while decoding: the bytes written could
// otherwise stand for the decoder's own members.
bool RunDecoder::DecodeMore(std::size_t end) {
  if (end > plain_size_ || !compressed_) return false;
  std::size_t pos = pos_;
  std::size_t at = at_;
  while (at < end && !failed_) failed_ = !DecodeGroup(pos, at);
  pos_ = pos;
  at_ = at;
  return !failed_;
}

// One group: its literals, then, unless the output is complete, its run.
bool RunDecoder::DecodeGroup(std::size_t& pos, std::size_t& at) {
  char* const data = buffer_.data();
  const std::string_view stream = stream_;
  const std::size_t plain_size = plain_size_;
  std::size_t literals = 0;
  if (!GetCount(stream, pos, literals)) return false;
  if (literals > stream.size() - pos || literals > plain_size - at) return false;
  if (literals <= 16 && stream.size() - pos >= 16) {
    std::memcpy(data + at, stream.data() + pos, 16);
  } else {
    std::memcpy(data + at, stream.data() + pos, literals);
  }
  at += literals;
  pos += literals;
  if (at == plain_size) return true;
  std::size_t repeats = 0;
  if (!GetCount(stream, pos, repeats)) return false;
  if (repeats > plain_size - at) return false;
  if (repeats == 0) return true;
  if (at == 0) return false;  // nothing to repeat
  const char byte = data[at - 1];
  if (repeats <= kSlack) {
    std::memset(data + at, byte, kSlack);
  } else {
    std::memset(data + at, byte, repeats);
  }
  at += repeats;
  return true;
}

}  // namespace norvane::store
