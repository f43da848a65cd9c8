#pragma once
// Position records of a view: the positions of the plan's nodes, one after
// the other in plan order. A file cursor writes a 2-byte length and its
// file's own position text; a sort cursor its 4-byte row index; an outer
// join one flag byte (kChildRow, followed by the child's position, or
// kClearedRow). Reading back follows the same layout; a record that runs
// out early is error 81.

#include <cstdint>
#include <string>
#include <string_view>

namespace norvane::views {

inline constexpr int kShortPositionError = 81;

enum OuterRowFlag : std::uint8_t { kChildRow = 1, kClearedRow = 2 };

void AppendFilePosition(std::string& record, std::string_view file_position);
void AppendRowIndex(std::string& record, std::uint32_t index);
void AppendFlag(std::string& record, std::uint8_t flag);

class PositionReader {
 public:
  explicit PositionReader(std::string_view record) : record_(record) {}

  // Each returns 0 or kShortPositionError. A file position is left in the
  // record, which must outlive its use.
  int ReadFilePosition(std::string_view& file_position);
  int ReadRowIndex(std::uint32_t& index);
  int ReadFlag(std::uint8_t& flag);

 private:
  bool Has(std::size_t bytes) const { return record_.size() - offset_ >= bytes; }

  std::string_view record_;
  std::size_t offset_ = 0;
};

}  // namespace norvane::views
