#pragma once
// The positions GETSTATE saves until FREESTATE, by the handle it returns:
// each a copy of the file's sequence, record buffer and current record.

#include <cstdint>
#include <map>
#include <optional>

#include "store/record_bytes.h"
#include "store/record_items.h"
#include "store/store_sequence.h"

namespace norvane::store {

struct SavedPosition {
  Sequence sequence;
  std::optional<RecordNumber> current;
  Bytes record_copy;
  Bytes buffer;
  std::uint32_t state_bits = 0;  // HasRecord, Positioned, FilePositioned
};

class SavedPositions {
 public:
  // The handle of the saved position: 1, 2, ... over the file's life.
  std::int32_t Save(SavedPosition position) {
    const std::int32_t handle = next_handle_++;
    positions_.emplace(handle, std::move(position));
    return handle;
  }
  // Null for a handle that saves nothing.
  const SavedPosition* Find(std::int32_t handle) const {
    auto found = positions_.find(handle);
    return found == positions_.end() ? nullptr : &found->second;
  }
  void Free(std::int32_t handle) { positions_.erase(handle); }
  void Clear() { positions_.clear(); }

 private:
  std::map<std::int32_t, SavedPosition> positions_;
  std::int32_t next_handle_ = 1;
};

}  // namespace norvane::store
