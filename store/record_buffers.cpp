/*
 * Moves records and memo values between a declaration's buffers and the store, falling back on
 * storage of its own where the declaration gives no buffer. Bind comes first and fixes the layout,
 * or leaves it to TakeStoredLayout; both then rebuild the memo storage to match. From there on the
 * layout's memo list, the memo storage and the touched marks run in parallel under one zero-based
 * index.
 */
#include "store/record_buffers.h"

#include <algorithm>

#include "drivers/record_fields.h"

namespace norvane::store {
namespace {

char* DeclaredMemoBuffer(const drivers::FileDeclaration& file, std::size_t memo) {
  // Null also when the declaration lists fewer memos than the layout, as one that takes the stored
  // layout does; the callers then use memos_.
  return memo < file.memos.size() ? file.memos[memo].buffer : nullptr;
}

}  // namespace

int RecordBuffers::Bind(const drivers::FileDeclaration& file) {
  takes_stored_layout_ = file.record == nullptr && file.fields.empty() && file.memos.empty();
  if (!takes_stored_layout_) {
    if (int error = BindLayout(file, layout_)) return error;
  }
  ResetMemos();
  for (const drivers::MemoDeclaration& memo : file.memos) {
    if (memo.buffer) std::fill_n(memo.buffer, memo.size, ' ');
  }
  return 0;
}

void RecordBuffers::TakeStoredLayout(const TableLayout& layout) {
  layout_ = layout;
  ResetMemos();
}

char* RecordBuffers::Record(drivers::FileDeclaration& file) {
  if (file.record && !takes_stored_layout_) return file.record;
  // This resize can move the buffer once the layout has changed, so a pointer from before
  // TakeStoredLayout must not be kept.
  own_record_.resize(layout_.record_length);
  return own_record_.data();
}

void RecordBuffers::SetImage(drivers::FileDeclaration& file, BytesView image) {
  char* buffer = Record(file);
  // A shorter image leaves the buffer's tail as it was; a longer one is cut at the record length.
  std::size_t length = std::min<std::size_t>(image.size(), record_length());
  std::copy_n(image.data(), length, buffer);
}

void RecordBuffers::ResetMemos() {
  memos_.clear();
  for (const MemoDescription& memo : layout_.memos) {
    memos_.push_back(memo.is_blob() ? Bytes() : Bytes(memo.size, ' '));
  }
  blob_touched_.assign(layout_.memos.size(), false);
}

std::vector<Bytes> RecordBuffers::MemoValues(const drivers::FileDeclaration& file) const {
  std::vector<Bytes> values;
  for (std::size_t m = 0; m < layout_.memos.size(); ++m) {
    const MemoDescription& memo = layout_.memos[m];
    char* buffer = DeclaredMemoBuffer(file, m);
    if (!memo.is_blob() && buffer) {
      values.emplace_back(buffer, memo.size);
    } else {
      values.push_back(memos_[m]);
    }
  }
  return values;
}

void RecordBuffers::SetMemoValues(drivers::FileDeclaration& file, std::vector<Bytes> values) {
  for (std::size_t m = 0; m < layout_.memos.size() && m < values.size(); ++m) {
    const MemoDescription& memo = layout_.memos[m];
    char* buffer = DeclaredMemoBuffer(file, m);
    if (!memo.is_blob() && buffer) {
      // A value shorter than memo.size leaves the old end of the program's buffer in place.
      std::copy_n(values[m].data(), std::min<std::size_t>(values[m].size(), memo.size), buffer);
    } else {
      memos_[m] = std::move(values[m]);
    }
  }
}

Bytes* RecordBuffers::Blob(std::int64_t number) {
  if (number < 1 || number > static_cast<std::int64_t>(layout_.memos.size())) return nullptr;
  const std::size_t m = MemoIndex(number);
  // With a MEMO followed by a BLOB, Blob(2) gives &memos_[1] and Blob(1) gives null. The pointer
  // holds until ResetMemos rebuilds the vector.
  return layout_.memos[m].is_blob() ? &memos_[m] : nullptr;
}

void RecordBuffers::Clear(drivers::FileDeclaration& file, std::int64_t n) {
  char* record = Record(file);
  // BlankRecord works from the declared fields; a declaration that takes the stored layout has
  // none, so its record gets zero bytes for n = 0.
  if (n == 0 && !takes_stored_layout_) {
    std::vector<char> blank = drivers::BlankRecord(drivers::RecordElements(file.fields), record_length());
    std::copy(blank.begin(), blank.end(), record);
  } else {
    std::fill_n(record, record_length(), n > 0 ? '\xFF' : '\0');
  }
  std::vector<Bytes> memos = MemoValues(file);
  for (std::size_t m = 0; m < memos.size(); ++m) {
    const MemoDescription& memo = layout_.memos[m];
    if (memo.is_blob()) {
      // Only n = 0 empties a BLOB; otherwise SetMemoValues puts its contents back unchanged.
      if (n == 0) memos[m].clear();
      continue;
    }
    const char fill = n > 0 ? '\xFF' : (n == 0 && !memo.is_binary() ? ' ' : '\0');
    memos[m].assign(memo.size, fill);
  }
  SetMemoValues(file, std::move(memos));
}

void RecordBuffers::ClearBlobTouched() { std::fill(blob_touched_.begin(), blob_touched_.end(), false); }

}  // namespace norvane::store
