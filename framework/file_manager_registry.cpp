/*
 * Maps file declarations to their managers and keeps one list of file uses for all threads. The
 * newest entry for a thread and manager is the current one; note_use adds or raises it, and
 * note_open and note_close count nested opens until the last close removes it. Procedures are told
 * apart by the name that ERRORS gives.
 */
#include "framework/file_manager_registry.h"

#include "framework/error_manager.h"
#include "framework/file_manager.h"
#include "ui/runtime.h"

namespace norvane::framework {

FileManagerRegistry& FileManagers() {
  static FileManagerRegistry registry;
  return registry;
}

void FileManagerRegistry::add(FileManager& manager) { managers_[manager.FILE] = &manager; }

void FileManagerRegistry::remove(FileManager& manager) {
  auto found = managers_.find(manager.FILE);
  // Another manager may have been added for the same declaration since; its registration must
  // stay.
  if (found != managers_.end() && found->second == &manager) managers_.erase(found);
  std::erase_if(usage_, [&](const FileUsage& entry) { return entry.ID == &manager; });
}

FileManager* FileManagerRegistry::find(const drivers::FileDeclaration& file) const {
  auto found = managers_.find(&file);
  return found == managers_.end() ? nullptr : found->second;
}

int FileManagerRegistry::last_entry(const FileManager& manager) const {
  const long thread = ui::ThreadNumber();
  // Searched from the back, because a called procedure's entry lies behind its caller's.
  for (int i = static_cast<int>(usage_.size()) - 1; i >= 0; --i)
    if (usage_[i].THREAD == thread && usage_[i].ID == &manager) return i;
  return -1;
}

bool FileManagerRegistry::current_procedure_owns(const FileManager& manager, int entry) const {
  return entry >= 0 && usage_[entry].PROC == manager.ERRORS->procedure_name();
}

void FileManagerRegistry::note_use(FileManager& manager, int level) {
  ERRS = manager.ERRORS;
  const int entry = last_entry(manager);
  if (current_procedure_owns(manager, entry)) {
    // The level only rises, so a read after an update doesn't hide from note_close that the
    // procedure wrote.
    if (level > usage_[entry].USTAT) usage_[entry].USTAT = static_cast<std::uint8_t>(level);
    return;
  }
  FileUsage usage;
  usage.THREAD = ui::ThreadNumber();
  usage.PROC = manager.ERRORS->procedure_name();
  usage.ID = &manager;
  usage.USTAT = static_cast<std::uint8_t>(level);
  usage.SCOPELEVEL = static_cast<std::uint16_t>(entry < 0 ? 1 : usage_[entry].SCOPELEVEL + 1);
  // A procedure called from the one that uses the file: keep the caller's
  // position and record for the moment this one is done with the file.
  if (entry >= 0 && level <= use_level::kRead) usage.HOLD = manager.save_file();
  usage_.push_back(std::move(usage));
}

void FileManagerRegistry::note_open(FileManager& manager) {
  const int entry = last_entry(manager);
  if (current_procedure_owns(manager, entry)) ++usage_[entry].NESTEDOPEN;
}

void FileManagerRegistry::note_close(FileManager& manager) {
  const int entry = last_entry(manager);
  if (!current_procedure_owns(manager, entry)) return;
  // One open more than the first makes the count 1: the next close only lowers it, and the one
  // after ends the use.
  if (usage_[entry].NESTEDOPEN > 0) {
    --usage_[entry].NESTEDOPEN;
    return;
  }
  unsigned hold = usage_[entry].HOLD;
  if (hold != 0) {
    // A procedure that wrote keeps its written record in the buffer.
    if (usage_[entry].USTAT < use_level::kUpdate) {
      manager.restore_file(hold, true);
    } else {
      // restore_file brings back the caller's record, so the written one is set aside first and
      // copied in last.
      unsigned written = manager.save_buffer();
      manager.restore_file(hold, true);
      manager.restore_buffer(written, true);
    }
  }
  usage_.erase(usage_.begin() + last_entry(manager));
}

}  // namespace norvane::framework
