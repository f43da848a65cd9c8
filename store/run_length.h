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

// Decodes `stream` into exactly `plain_size` bytes appended to `out`. Returns
// false when the stream ends early or would produce more than `plain_size`
// (what `out` then holds beyond its old contents is unspecified).
bool DecompressRuns(std::string_view stream, std::size_t plain_size, std::string& out);

}  // namespace norvane::store
