#pragma once
// The record and memo buffers of a declared file, shaped by the layout it is
// bound to: the program's buffers where the declaration gives them, the
// store's own where it does not (a declaration that takes the stored
// structure, a BLOB's contents), and which BLOBs the program has touched
// since the last read or write.

#include <cstdint>
#include <vector>

#include "drivers/declaration.h"
#include "store/record_bytes.h"
#include "store/record_layout.h"

namespace norvane::store {

class RecordBuffers {
 public:
  // Binds the declaration: its own layout, or none when it declares no
  // record, fields or memos and so takes the stored one at open. Returns 0
  // or the binding error.
  int Bind(const drivers::FileDeclaration& file);
  // A declaration that takes the stored structure gets it at open.
  void TakeStoredLayout(const TableLayout& layout);

  const TableLayout& layout() const { return layout_; }
  bool takes_stored_layout() const { return takes_stored_layout_; }
  // The declaration's own layout; null when it takes the stored one.
  const TableLayout* declared_layout() const { return takes_stored_layout_ ? nullptr : &layout_; }

  // The record buffer: the program's, or the store's own when there is none.
  char* Record(drivers::FileDeclaration& file);
  std::uint32_t record_length() const { return layout_.record_length; }
  BytesView Image(drivers::FileDeclaration& file) { return BytesView(Record(file), record_length()); }
  void SetImage(drivers::FileDeclaration& file, BytesView image);

  // CLEAR: n = 0 blanks and zeros by type, n > 0 the highest values, n < 0 zeros.
  void Clear(drivers::FileDeclaration& file, std::int64_t n);

  // Memo values as StoreTable reads and writes them, and back into the buffers.
  std::vector<Bytes> MemoValues(const drivers::FileDeclaration& file) const;
  void SetMemoValues(drivers::FileDeclaration& file, std::vector<Bytes> values);

  // The contents of the BLOB with `number` (from 1 over all memos); null for
  // a MEMO or a number out of range.
  Bytes* Blob(std::int64_t number);
  // Marks a BLOB that Blob found as touched by the program (asked through
  // its property), and tells whether it is.
  void TouchBlob(std::int64_t number) { blob_touched_[MemoIndex(number)] = true; }
  bool blob_touched(std::int64_t number) const { return blob_touched_[MemoIndex(number)]; }
  void ClearBlobTouched();

 private:
  static std::size_t MemoIndex(std::int64_t number) { return static_cast<std::size_t>(number - 1); }
  // The memo values of a freshly bound or opened table: blank MEMOs, empty BLOBs.
  void ResetMemos();

  TableLayout layout_;
  bool takes_stored_layout_ = false;
  std::vector<char> own_record_;
  std::vector<Bytes> memos_;  // per memo: a MEMO's buffer (when not the program's), a BLOB's contents
  std::vector<bool> blob_touched_;
};

}  // namespace norvane::store
