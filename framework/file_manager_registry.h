#pragma once
// The one registry of file managers: through it any code finds the manager
// of a file, and it keeps, per thread and file, which procedures use the
// file. When a procedure called from another one starts reading a file its
// caller is positioned in, the caller's position and record are saved, and
// they are given back when the called procedure closes the file.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "drivers/declaration.h"

namespace norvane::framework {

class ErrorManager;
class FileManager;

struct FileUsage {
  long THREAD = 0;
  std::string PROC;                 // the procedure name
  const FileManager* ID = nullptr;  // the file
  std::uint8_t USTAT = 0;           // the level of use
  unsigned HOLD = 0;                // the saved position, 0 when none
  std::uint16_t SCOPELEVEL = 0;     // sequence number for the thread and file
  std::uint16_t NESTEDOPEN = 0;     // the nesting count
};

class FileManagerRegistry {
 public:
  void add(FileManager& manager);
  void remove(FileManager& manager);
  FileManager* find(const drivers::FileDeclaration& file) const;
  const std::map<const drivers::FileDeclaration*, FileManager*>& managers() const { return managers_; }

  // The bookkeeping of use_file (levels 1 to 3), open and close.
  void note_use(FileManager& manager, int level);
  void note_open(FileManager& manager);
  void note_close(FileManager& manager);

  const std::vector<FileUsage>& usage() const { return usage_; }

  ErrorManager* ERRS = nullptr;  // the error manager of the last file manager entered

 private:
  // The last usage entry of this thread for the manager, or -1.
  int last_entry(const FileManager& manager) const;
  bool current_procedure_owns(const FileManager& manager, int entry) const;

  std::map<const drivers::FileDeclaration*, FileManager*> managers_;
  std::vector<FileUsage> usage_;
};

FileManagerRegistry& FileManagers();

}  // namespace norvane::framework
