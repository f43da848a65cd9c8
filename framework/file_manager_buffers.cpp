// Saving and restoring the record buffer and the file position, positions
// as texts, and clearing the record.

#include <algorithm>
#include <cstring>

#include "drivers/record_fields.h"
#include "framework/error_manager.h"
#include "framework/file_manager.h"
#include "framework/file_statement.h"

namespace norvane::framework {
namespace {

using drivers::Operation;

// Entries are appended, so the last one has the highest id. Ids start at 1, which leaves 0 to mean
// no save. An id can return: with 1 and 2 saved, dropping 2 makes the next id 2 again.
template <typename Entry>
unsigned NextId(const std::vector<Entry>& list) {
  return list.empty() ? 1 : list.back().ID + 1;
}

char MemoFiller(const drivers::MemoDeclaration& memo) {
  return (memo.attributes & drivers::kMemoDeclBinary) ? '\0' : ' ';
}

}  // namespace

SavedBuffer* FileManager::find_buffer(unsigned id) {
  auto found = std::find_if(BUFFERS.begin(), BUFFERS.end(), [&](const SavedBuffer& saved) { return saved.ID == id; });
  return found == BUFFERS.end() ? nullptr : &*found;
}

unsigned FileManager::save_buffer() {
  SavedBuffer saved;
  saved.ID = NextId(BUFFERS);
  saved.BUFFER.assign(BUFFER.address, BUFFER.address + BUFFER.length);
  // A memo without a buffer still gets an empty copy, so that MEMOS and the file's memos keep the
  // same indexes.
  for (const drivers::MemoDeclaration& memo : FILE->memos)
    saved.MEMOS.emplace_back(memo.buffer, memo.buffer ? memo.buffer + memo.size : memo.buffer);
  BUFFERS.push_back(std::move(saved));
  return BUFFERS.back().ID;
}

// With `restore` false the copy is just discarded. Either way the entry is removed and the
// caller's id becomes 0, so a save can be used only once.
void FileManager::restore_buffer(unsigned& id, bool restore) {
  if (SavedBuffer* saved = find_buffer(id)) {
    if (restore) {
      std::memcpy(BUFFER.address, saved->BUFFER.data(), saved->BUFFER.size());
      for (size_t i = 0; i < FILE->memos.size() && i < saved->MEMOS.size(); ++i)
        std::copy(saved->MEMOS[i].begin(), saved->MEMOS[i].end(), FILE->memos[i].buffer);
    }
    BUFFERS.erase(BUFFERS.begin() + (saved - BUFFERS.data()));
  }
  id = 0;
}

bool FileManager::equal_buffer(unsigned id) {
  use_file(use_level::kRead);
  // Looked up after use_file, because a lazy open in there adds to and erases from BUFFERS, which
  // would leave an earlier pointer dangling. An unknown id counts as not equal, and the save
  // itself is kept.
  const SavedBuffer* saved = find_buffer(id);
  if (!saved || !std::equal(saved->BUFFER.begin(), saved->BUFFER.end(), BUFFER.address)) return false;
  for (size_t i = 0; i < FILE->memos.size() && i < saved->MEMOS.size(); ++i)
    if (!std::equal(saved->MEMOS[i].begin(), saved->MEMOS[i].end(), FILE->memos[i].buffer)) return false;
  return true;
}

// Saves the record, the auto-numbering flag, the driver's state and the position text under one
// id. Each save should end in restore_file, which frees the driver's handle even when nothing is
// restored.
unsigned FileManager::save_file() {
  SavedPosition saved;
  saved.BUFFER = save_buffer();
  saved.ID = NextId(SAVED);
  saved.AUTOINCDONE = state().AUTOINCDONE;
  RunStatement(*FILE, FileStatement{Operation::kGETSTATE}, &saved.STATE);
  saved.POS = position();
  SAVED.push_back(std::move(saved));
  return SAVED.back().ID;
}

void FileManager::restore_file(unsigned& id, bool restore) {
  use_file(use_level::kRead);
  auto found = std::find_if(SAVED.begin(), SAVED.end(), [&](const SavedPosition& saved) { return saved.ID == id; });
  // Cleared only after the search, since the lambda reads `id` by reference.
  id = 0;
  if (found == SAVED.end()) return;
  // Copied because erasing the entry invalidates `found`, while its handle and buffer id are still
  // needed below.
  SavedPosition saved = *found;
  SAVED.erase(found);
  INRESTORE = 1;
  if (restore) RunStatement(*FILE, FileStatement{Operation::kRESTORESTATE, nullptr, {saved.STATE}});
  // Follows the driver's restore, so the saved record contents have the last word in the buffer.
  restore_buffer(saved.BUFFER, restore);
  if (restore) state().AUTOINCDONE = saved.AUTOINCDONE;
  RunStatement(*FILE, FileStatement{Operation::kFREESTATE, nullptr, {saved.STATE}});
  INRESTORE = 0;
}

// PRIMARYKEY counts from 1, so 1 means KEYS[0]; null tells the callers to use positions in the
// file itself.
const drivers::KeyDeclaration* FileManager::position_key() const {
  return PRIMARYKEY == 0 ? nullptr : KEYS[PRIMARYKEY - 1].KEY;
}

std::string FileManager::position() {
  if (use_file(use_level::kNoUsage)) return {};
  const drivers::KeyDeclaration* key = position_key();
  return TextOf(*FILE, FileStatement{key ? Operation::kPOSITIONkey : Operation::kPOSITIONfile, key});
}

// The text must come from position() under the same PRIMARYKEY, as that decides between the key
// and file statements. An unusable file answers kFatal, and a failed reget kNotify.
int FileManager::reget(const std::string& position) {
  if (use_file(use_level::kRead)) return level::kFatal;
  const drivers::KeyDeclaration* key = position_key();
  const int error =
      RunStatement(*FILE, FileStatement{key ? Operation::kREGETkey : Operation::kREGETfile, key, {}, {position}});
  return error == 0 ? level::kBenign : level::kNotify;
}

void FileManager::clear_record() {
  const std::vector<char> blank = drivers::BlankRecord(drivers::RecordElements(FILE->fields), BUFFER.length);
  // The smaller of the two lengths bounds the copy, so it can neither read past the blank record
  // nor write past the buffer.
  std::memcpy(BUFFER.address, blank.data(), std::min<size_t>(blank.size(), BUFFER.length));
  for (const drivers::MemoDeclaration& memo : FILE->memos)
    if (memo.buffer) std::memset(memo.buffer, MemoFiller(memo), memo.size);
}

}  // namespace norvane::framework
