/*
 * Ties a manager to one file declaration and controls when the file is really open. After init,
 * open normally only adds to a count; the driver opens the file when use_file first needs it, and
 * close shuts it when the count falls back to zero. Counts, flags and the last message number live
 * in the INFO entry that select_state picks, so select_state has to run before state() is used.
 * Failures store their number there, and the reporting forms then raise it through the error
 * manager.
 */
#include "framework/file_manager.h"

#include <algorithm>
#include <cstring>

#include "drivers/error_codes.h"
#include "drivers/error_state.h"
#include "drivers/record_fields.h"
#include "framework/error_manager.h"
#include "framework/file_manager_registry.h"
#include "framework/file_statement.h"
#include "platform/file.h"
#include "platform/text_rules.h"
#include "ui/runtime.h"
#include "expr/binding.h"

namespace norvane::framework {
namespace {

using drivers::Operation;

// The second pass retries after the first has mended something: a missing file is created in pass
// one and opened in pass two. A file that still needs mending after pass two ends as kAccessError.
constexpr int kOpenAttempts = 2;
// Keeps the high four bits of an open mode and zeroes the low four, so 0x42 would become 0x40.
constexpr std::uint8_t kSharingBits = 0xF0;

}  // namespace

// The result points into `record` and copies nothing, so it follows later changes to the buffer
// and must not outlive it.
views::ValueRef FieldRef(const drivers::FieldDeclaration& field, char* record) {
  views::ValueRef ref(static_cast<views::VarType>(field.type), record + field.offset, field.size,
                      field.decimal_places);
  if (field.dimensions.size() == 1) return ref.WithDimensions({static_cast<int>(field.dimensions[0])});
  return ref;
}

// ---- Life --------------------------------------------------------------------------------

void FileManager::init(drivers::FileDeclaration& file, ErrorManager& errors) {
  FILE = &file;
  ERRORS = &errors;
  INFO.clear();
  KEYS.clear();
  BUFFERS.clear();
  SAVED.clear();
  FIELDS.clear();
  FIELDTYPES.clear();
  BUFFER = Buffer{file.record, file.record_length};
  // FIELDS and FIELDTYPES run parallel to file.fields; bind_fields and add_key use one index for
  // both lists, so the order must stay the same.
  for (const drivers::FieldDeclaration& field : file.fields) {
    FIELDS.push_back(FieldRef(field, file.record));
    FIELDTYPES.push_back(field.type);
  }
  SKIPHELDRECORDS = 0;
  OPENMODE = platform::kReadWriteDenyNone;
  CREATE = 1;
  LOCKRECOVER = 10;
  PRIMARYKEY = 0;
  HASAUTOINC = 0;
  LAZYOPEN = 1;
  FILENAMEVALUE = file.name.Read();
  FileManagers().add(*this);
  CLEANEDUP = 0;
}

// A second call returns at once because CLEANEDUP stays set until the next init.
void FileManager::kill() {
  if (CLEANEDUP) return;
  CLEANEDUP = 1;
  FileManagers().remove(*this);
  INFO.clear();
  KEYS.clear();
  BUFFERS.clear();
  // The driver states have to be freed before SAVED is cleared, since their handles are kept
  // nowhere else in the manager.
  for (const SavedPosition& saved : SAVED) RunStatement(*FILE, FileStatement{Operation::kFREESTATE, nullptr, {saved.STATE}});
  SAVED.clear();
  FIELDS.clear();
  FIELDTYPES.clear();
  FILENAME = nullptr;
}

void FileManager::bind_fields() {
  for (size_t i = 0; i < FILE->fields.size(); ++i) views::BIND(FILE->fields[i].label, FIELDS[i]);
}

// A set FILENAME wins over the name read at init and is read anew on each call, so a changed
// variable takes effect at once.
std::string FileManager::file_name() const { return std::string(platform::TrimRight(FILENAME ? std::string_view(*FILENAME) : FILENAMEVALUE)); }

// A thread-local file gets one entry per thread, created on first use; other files share entry 1.
// The choice is kept as an index because push_back may move the entries.
void FileManager::select_state() {
  const long id = (FILE->attributes & drivers::kDeclThread) ? ui::ThreadNumber() : 1;
  auto found = std::find_if(INFO.begin(), INFO.end(), [&](const FileState& state) { return state.ID == id; });
  if (found == INFO.end()) {
    INFO.push_back(FileState{});
    INFO.back().ID = id;
    found = INFO.end() - 1;
  }
  current_state_ = static_cast<size_t>(found - INFO.begin());
  ERRORS->set_file_name(file_name());
}

// ---- Errors -------------------------------------------------------------------------------

void FileManager::set_error(int id) {
  state().LASTERROR = static_cast<std::uint16_t>(id);
  ERRORS->save_error_state();
}

int FileManager::throw_last() {
  // Set again because another manager using the same error manager may have put its own name there
  // since.
  ERRORS->set_file_name(file_name());
  return ERRORS->take_error(state().LASTERROR);
}

int FileManager::throw_error(int id) {
  set_error(id);
  return throw_last();
}

int FileManager::throw_message(int id, std::string_view text) {
  state().LASTERROR = static_cast<std::uint16_t>(id);
  ERRORS->set_file_name(file_name());
  return ERRORS->raise_with_text(id, text);
}

// The quiet form still records the number, so a caller of a try operation can show the message
// later with throw_last.
int FileManager::raise_message(int id, bool report) {
  set_error(id);
  return report ? throw_last() : level::kNotify;
}

// ---- Opening and closing --------------------------------------------------------------------

int FileManager::open() { return open_counted(true); }
int FileManager::try_open() { return open_counted(false); }

int FileManager::open_counted(bool report) {
  select_state();
  FileManagers().note_open(*this);
  bind_fields();
  // With LAZYOPEN set, the driver is not called here, and a missing file shows up only at the
  // first use_file.
  if (!LAZYOPEN && state().OPENED == 0) {
    if (int result = physical_open(report)) return result;
  }
  // Counted only after success, so a failed open needs no close. Two opens and one close leave
  // OPENED at 1 and the file open.
  ++state().OPENED;
  return 0;
}

int FileManager::physical_open(bool report) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    int error = RunStatement(*FILE, FileStatement{Operation::kOPEN, nullptr, {OPENMODE}});
    if (error == drivers::error::kAccessDenied) {
      // A driver that knows the option may recover a lock left behind.
      RunStatement(*FILE, FileStatement{Operation::kSEND, nullptr, {}, {"Recover=" + std::to_string(LOCKRECOVER)}});
      error = RunStatement(*FILE, FileStatement{Operation::kOPEN, nullptr, {OPENMODE}});
    }
    switch (error) {
      case 0:
      case drivers::error::kFileAlreadyOpen:
        state().USED = 1;
        state().ATEOF = 0;
        state().AUTOINCDONE = 0;
        return 0;
      case drivers::error::kFileNotFound:
        if (!CREATE) return raise_message(file_message::kAccessError, report);
        if (RunStatement(*FILE, Operation::kCREATE) != 0) return raise_message(file_message::kCreationError, report);
        break;
      case drivers::error::kAccessDenied:
        if ((OPENMODE & platform::kAccessMask) == platform::kAccessRead) return raise_message(file_message::kAccessError, report);
        // Falls back to the mode without access bits for the next pass. OPENMODE keeps this value,
        // so later opens by this manager start from it too.
        OPENMODE &= kSharingBits;
        set_error(file_message::kAccessDenied);
        throw_last();  // shown by the try form too: the user learns the file is read-only
        break;
      case drivers::error::kKeysMustBeRebuilt:
        // The try form never starts a rebuild; it gives up without storing a message number.
        if (!report) return level::kNotify;
        throw_error(file_message::kInvalidKey);
        if (RunStatement(*FILE, Operation::kBUILDfile) != 0) return raise_message(file_message::kKeyNotBuilt, true);
        break;
      default:
        return raise_message(file_message::kAccessError, report);
    }
  }
  return raise_message(file_message::kAccessError, report);
}

int FileManager::use_file(int level) {
  INUSEFILE = 1;
  select_state();
  if (level != use_level::kNoUsage) FileManagers().note_use(*this, level);
  int result = 0;
  if (LAZYOPEN && !state().USED) {
    if (state().OPENED == 0) {
      INUSEFILE = 0;
      return throw_error(file_message::kUsedBeforeOpen);
    }
    // Values the caller has already placed in the record, such as key fields for a fetch, must
    // survive the open, which may also create the file or rebuild its keys.
    unsigned saved = save_buffer();
    result = physical_open(true);
    restore_buffer(saved, true);
  }
  INUSEFILE = 0;
  return result;
}

int FileManager::close() {
  ++INCLOSE;
  select_state();
  FileManagers().note_close(*this);
  FileState& current = state();
  // The zero test keeps an unmatched close from wrapping the unsigned count to 65535. USED is
  // still 0 if a lazily opened file was never touched, and then there is nothing for the driver to
  // close.
  if (current.OPENED != 0 && --current.OPENED == 0) {
    if (current.USED) RunStatement(*FILE, Operation::kCLOSE);
    current.USED = 0;
  }
  --INCLOSE;
  return 0;
}

}  // namespace norvane::framework
