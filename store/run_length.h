#pragma once
// The run-length compression of page contents. The stream is a sequence of
// groups: a literal count (LEB128), that many literal bytes, then, unless the
// output is complete, a repeat count (LEB128) saying how many more times the
// last literal byte follows.

#include <cstddef>
#include <string>
#include <string_view>

namespace norvane::store {

// Appends the compressed form of `plain` to `out`. Returns false (and leaves
// `out` as it was) when `plain` holds no run of four or more equal bytes.
bool CompressRuns(std::string_view plain, std::string& out);

// Decodes a stream into its plain bytes as far as they are asked for, group
// by group, into a buffer that keeps its room from stream to stream: a search
// of packed items decodes only the items before the one it finds. Short
// literals and runs are copied in fixed-size moves, which may write up to
// kSlack bytes past the plain end (the buffer has that room).
class RunDecoder {
 public:
  static constexpr std::size_t kSlack = 32;

  // Starts on `stream`, which is to decode into `plain_size` bytes; with
  // `compressed` false the stream is the plain bytes themselves.
  void Start(std::string_view stream, std::size_t plain_size, bool compressed);
  // Decodes at least the plain bytes [0, end) (end <= plain_size), false
  // when the stream does not give them: it ends early, or would give more
  // than plain_size, or repeats before any literal.
  bool DecodeTo(std::size_t end) { return end <= at_ || DecodeMore(end); }
  // The plain bytes decoded so far.
  std::string_view plain() const { return {plain_data_, at_}; }
  std::size_t plain_size() const { return plain_size_; }

 private:
  bool DecodeMore(std::size_t end);
  bool DecodeGroup(std::size_t& pos, std::size_t& at);

  std::string_view stream_;
  std::size_t plain_size_ = 0;
  bool compressed_ = false;
  bool failed_ = false;
  std::size_t pos_ = 0;  // in the stream
  std::size_t at_ = 0;   // plain bytes decoded
  const char* plain_data_ = nullptr;
  std::string buffer_;
};

// Decodes `stream` into exactly `plain_size` bytes appended to `out`. Returns
// false when the stream ends early or would produce more than `plain_size`
// (what `out` then holds beyond its old contents is unspecified).
bool DecompressRuns(std::string_view stream, std::size_t plain_size, std::string& out);

}  // namespace norvane::store
