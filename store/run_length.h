#pragma once
// The run-length compression of page contents. The stream is a sequence of
// groups: a literal count (LEB128), that many literal bytes, then, unless the
// output is complete, a repeat count (LEB128) saying how many more times the
// last literal byte follows.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::store {

// Appends the compressed form of `plain` to `out`. Returns false (and leaves
// `out` as it was) when `plain` holds no run of four or more equal bytes.
bool CompressRuns(std::string_view plain, std::string& out);

// Where a group of a stream begins: its literal count's place in the stream
// and the first plain byte it gives.
struct RunGroup {
  std::size_t stream = 0;
  std::size_t plain = 0;
};

// The groups of a stream that decodes into `plain_size` bytes, in order, but
// for those without literals (they go on repeating the group before): the
// places from which a part of the plain bytes can be decoded.
void RunGroups(std::string_view stream, std::size_t plain_size, std::vector<RunGroup>& groups);

// Appends the plain bytes [from, from + length) to `out`, decoding from
// `group` (one of RunGroups, at or before `from`) of a stream that decodes.
void DecompressPart(std::string_view stream, RunGroup group, std::size_t from, std::size_t length,
                    std::string& out);

// Decodes `stream` into exactly `plain_size` bytes appended to `out`. Returns
// false when the stream ends early or would produce more than `plain_size`
// (what `out` then holds beyond its old contents is unspecified).
bool DecompressRuns(std::string_view stream, std::size_t plain_size, std::string& out);

}  // namespace norvane::store
