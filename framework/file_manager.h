#pragma once
// The file manager: stands between the procedures and one data file. It
// opens the file lazily and counts opens, keeps per-thread state, numbers new
// records through auto-increment keys, wraps every record operation in the
// error handling of the error manager with the class library's message
// numbers, saves and restores the record buffer and the file position
// around nested use, and describes the file's keys to the view manager.
//
// Record operations come in pairs: the reporting form shows the message of a
// failure and answers the level the error manager returned; the try form
// only answers a code. Codes are levels: 0 success, 3 the file is not
// usable, 5 the operation failed or met the end of the file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/declaration.h"
#include "platform/file.h"
#include "framework/form_files.h"
#include "expr/value_ref.h"

namespace norvane::framework {

class ErrorManager;
class RelationManager;

// Message numbers of the file, relation and view managers.
namespace file_message {
inline constexpr int kRetrievalError = 1;
inline constexpr int kAccessDenied = 2;
inline constexpr int kInsertError = 4;
inline constexpr int kChangedElsewhere = 6;
inline constexpr int kChangedElsewhereShown = 7;
inline constexpr int kConfirmDelete = 9;
inline constexpr int kCreationError = 10;
inline constexpr int kNotDeleted = 11;
inline constexpr int kDuplicateKey = 13;
inline constexpr int kTransactionCancelled = 21;
inline constexpr int kAccessError = 23;
inline constexpr int kNotUpdated = 25;
inline constexpr int kKeyNotBuilt = 26;
inline constexpr int kInvalidKey = 27;
inline constexpr int kHeldRecord = 28;
inline constexpr int kDeleteRestricted = 30;
inline constexpr int kUpdateRestricted = 31;
inline constexpr int kAutoIncrementError = 32;
inline constexpr int kDeleteError = 33;
inline constexpr int kUsedBeforeOpen = 39;
inline constexpr int kViewOpenError = 40;
}  // namespace file_message

// Levels of use_file.
namespace use_level {
inline constexpr int kRead = 2;      // reading and the record operations
inline constexpr int kUpdate = 3;    // a form or browse is about to change records
inline constexpr int kNoUsage = 4;   // skip the usage bookkeeping
}  // namespace use_level

struct KeyComponentEntry {
  views::ValueRef FIELD;
  std::string FIELDNAME;  // the label, or "UPPER(" label ")" for a string of a case-insensitive key
  std::uint8_t ASCEND = 1;
};

struct KeyEntry {
  const drivers::KeyDeclaration* KEY = nullptr;
  std::string DESCRIPTION;  // names the key in messages, at most 80 characters
  std::vector<KeyComponentEntry> FIELDS;
  std::uint8_t AUTOINC = 0;
  std::uint8_t DUPS = 0;
  std::uint8_t NOCASE = 0;
};

struct FileState {
  long ID = 1;  // the thread for a thread-local file, else 1
  std::uint8_t USED = 0;         // physically open for this state
  std::uint16_t OPENED = 0;      // opens not yet matched by closes
  std::uint8_t ATEOF = 0;
  std::uint8_t AUTOINCDONE = 0;  // the current record was added by auto-numbering
  std::uint16_t LASTERROR = 0;   // message number of the last failure
};

struct SavedBuffer {
  unsigned ID = 0;
  std::vector<char> BUFFER;
  std::vector<std::vector<char>> MEMOS;  // one copy per memo
};

struct SavedPosition {
  unsigned BUFFER = 0;  // id of the SavedBuffer
  unsigned ID = 0;
  std::uint8_t AUTOINCDONE = 0;
  std::int32_t STATE = 0;  // the driver's saved-state handle
  std::string POS;
};

// A field of a record buffer as a value reference.
views::ValueRef FieldRef(const drivers::FieldDeclaration& field, char* record);

class FileManager : public FormFile {
 public:
  // ---- Virtual operations, in slot order ------------------------------------------
  virtual void destroy() { kill(); }
  // Makes the record's fields known to the expression evaluator by their labels.
  virtual void bind_fields();
  // Removes a record that auto-numbering added but that was never completed,
  // through `deleter` (without confirmation) when one is given.
  virtual int cancel_auto_inc(RelationManager* deleter);
  virtual int close();
  bool equal_buffer(unsigned id) override;
  // try_fetch, and clears the record when it fails.
  virtual int fetch(const drivers::KeyDeclaration& key);
  virtual void init(drivers::FileDeclaration& file, ErrorManager& errors);
  int insert() override;
  virtual void kill();
  virtual int next();
  virtual int open();
  virtual int previous();
  int prime_auto_inc() override;
  virtual void prime_fields() {}
  virtual int prime_record(bool keep_buffer = false);
  virtual int throw_error(int id);  // set_error, then throw_last
  virtual int throw_last();         // raises LASTERROR again
  virtual int throw_message(int id, std::string_view text);
  // Reads the record whose key equals the buffer's key fields: 0 found, 5 not.
  virtual int try_fetch(const drivers::KeyDeclaration& key);
  virtual int try_insert();
  virtual int try_next();
  virtual int try_open();
  virtual int try_previous();
  virtual int try_prime_auto_inc();
  virtual int try_update();
  virtual int update();
  virtual int validate_field(int field);
  virtual int try_validate_field(int field);
  // The hook that decides a field: 0 valid.
  virtual int validate_field_with(int field, bool report);
  // The first failing field of fields low to high: its result, and its number in `failing`.
  virtual int validate_fields(int low, int high, int& failing);
  virtual int validate_record(int& failing);
  // The plain delete of the current record.
  virtual int delete_record();
  virtual int before_cascade_delete() { return 0; }

  // ---- Operations ------------------------------------------------------------------------
  void add_key(const drivers::KeyDeclaration& key, std::string_view description, bool auto_increment);
  int use_file(int level) override;
  void set_error(int id);
  void select_state();
  unsigned save_buffer() override;
  void restore_buffer(unsigned& id, bool restore) override;
  unsigned save_file();
  void restore_file(unsigned& id, bool restore);
  // The current record's position in the primary key, or in the file.
  std::string position() override;
  int reget(const std::string& position) override;
  // Numbers 0, texts blank, memos emptied.
  void clear_record();
  // The file's name as messages show it.
  std::string file_name() const;
  FileState& state() { return INFO[current_state_]; }

  // ---- Key queries of the view manager --------------------------------------------------
  // The KEYS entry of `key`, or null when it was not added.
  const KeyEntry* key_entry(const drivers::KeyDeclaration& key) const;
  // The components from `from` (1-based) on: FIELDNAMEs joined by ",", a
  // descending one preceded by "-".
  std::string key_components_text(const drivers::KeyDeclaration& key, int from = 1) const;
  std::string key_field_label(const drivers::KeyDeclaration& key, int component) const;
  views::ValueRef key_field(const drivers::KeyDeclaration& key, int component) const;
  int key_component_count(const drivers::KeyDeclaration& key) const;
  // `value` as a filter literal for `component`: a quoted string (apostrophes
  // doubled), wrapped in UPPER() for a case-insensitive key; else its text.
  std::string filter_literal(const drivers::KeyDeclaration& key, int component,
                             const views::ValueRef& value) const;

  // ---- Fields -----------------------------------------------------------------------------
  struct Buffer {
    char* address = nullptr;
    std::uint32_t length = 0;
  };

  Buffer BUFFER;
  std::vector<SavedBuffer> BUFFERS;
  std::uint8_t CREATE = 1;
  ErrorManager* ERRORS = nullptr;
  std::vector<views::ValueRef> FIELDS;
  std::vector<drivers::FieldType> FIELDTYPES;
  drivers::FileDeclaration* FILE = nullptr;
  const std::string* FILENAME = nullptr;  // when set, the file's name is read from it
  std::string FILENAMEVALUE;
  std::uint8_t HASAUTOINC = 0;
  std::uint8_t INUSEFILE = 0;
  std::uint8_t INCLOSE = 0;
  std::uint8_t INRESTORE = 0;
  std::vector<FileState> INFO;
  std::vector<KeyEntry> KEYS;
  std::uint8_t LAZYOPEN = 1;
  std::int16_t LOCKRECOVER = 10;
  std::uint8_t OPENMODE = platform::kReadWriteDenyNone;
  std::uint8_t PRIMARYKEY = 0;   // position in KEYS of the primary key, 0 none
  std::vector<SavedPosition> SAVED;
  std::uint8_t SKIPHELDRECORDS = 0;
  std::uint8_t CLEANEDUP = 0;

 private:
  int open_counted(bool report);
  int physical_open(bool report);
  int open_attempt_failed(bool report, bool& again);
  int raise_message(int id, bool report);
  int read_sequential(bool forward, bool report);
  int prime_auto_inc_with(bool report);
  int number_record(bool report, bool& added);
  int next_number(const KeyEntry& key, bool report, double& value);
  int insert_with(bool report);
  int update_with(bool report);
  int report_duplicate(bool report);
  const drivers::KeyDeclaration* position_key() const;
  SavedBuffer* find_buffer(unsigned id);

  std::size_t current_state_ = 0;
};

}  // namespace norvane::framework
