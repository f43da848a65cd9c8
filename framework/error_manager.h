#pragma once
// The error manager: the one place where the class library and the program
// tell the user that something went wrong or ask a yes/no question. Callers
// raise a numbered message; the manager fills its placeholders, presents it
// by its level, optionally logs it and keeps it in a history, and answers
// the level that tells the caller how to go on.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/error_log.h"
#include "ui/dialogs.h"

namespace norvane::framework {

namespace level {
inline constexpr int kBenign = 0;
inline constexpr int kUser = 1;
inline constexpr int kProgram = 2;
inline constexpr int kFatal = 3;
inline constexpr int kCancel = 4;
inline constexpr int kNotify = 5;
}  // namespace level

// Message numbers the class library raises.
namespace message {
inline constexpr int kRecordAdded = 3;
inline constexpr int kConfirmCancel = 8;
inline constexpr int kConfirmDelete = 9;
inline constexpr int kNoRecords = 22;
inline constexpr int kRecordDeleteError = 33;
inline constexpr int kRecordUpdateError = 34;
inline constexpr int kSaveRecord = 35;
inline constexpr int kUnsupportedQbeColumn = 41;
}  // namespace message

struct ErrorEntry {
  std::uint16_t ID = 0;
  std::string_view MESSAGE;  // refers into the table it was loaded from
  std::string_view TITLE;
  std::uint8_t FATALITY = level::kNotify;
  std::string CATEGORY;
};

struct HistoryEntry {
  std::string CATEGORY;
  std::string TXT;  // the message as shown, up to 1024 characters
  std::int16_t ID = 0;
};

struct ProcedureNameEntry {
  long THREAD = 0;
  std::string NAME;
};

// One entry of a message table before it is packed.
struct MessageDefinition {
  std::uint16_t id;
  std::uint8_t level;
  std::string_view title;
  std::string_view text;
};

// The packed form that add_errors reads: a 16-bit little-endian count, then
// per entry a 16-bit id, a level byte, a length byte and the title, a length
// byte and the text.
std::string PackMessageTable(const std::vector<MessageDefinition>& messages);
// The built-in table, packed; it lives for the whole program.
const std::string& BuiltInMessageTable();

class ErrorManager {
 public:
  virtual ~ErrorManager() = default;

  // ---- Virtual operations, in slot order --------------------------------------
  // Appends the entries of a packed table; the table must outlive the manager.
  virtual void add_errors(std::string_view table);
  virtual void add_history();
  // Runs the errors window over the history; answers the button pressed.
  virtual int show_errors_window(std::string_view caption, ui::BoxIcon icon, int buttons, int default_button);
  virtual void init_with_log(ErrorLog& log);
  virtual int show_message(std::string_view text, std::string_view title, ui::BoxIcon icon, int buttons,
                           int default_button, int style);
  virtual int message_box(std::string_view text, std::string_view title, ui::BoxIcon icon, int buttons,
                          int default_button, int style);
  virtual int take_benign();
  virtual int take_fatal();
  virtual int take_notify();
  virtual int take_other();
  virtual int take_program();
  virtual int take_user();
  virtual int view_history();

  // ---- Operations ----------------------------------------------------------------
  void init();
  void kill();
  int raise(int id);
  int raise_with_text(int id, std::string_view text);
  // Presents entry `id` with the error state saved before.
  int take_error(int id);
  // Asks the entry's question with the given buttons; answers the button.
  int ask(int id, int buttons, int default_button);
  void save_error_state();
  void set_file_name(std::string_view name);
  void set_field_name(std::string_view name);
  void set_procedure_name(std::string_view name);
  void clear_procedure_name();
  std::string procedure_name() const;
  void set_category(int id, std::string_view category);
  std::string category_of(int id) const;
  void reset_history() { HISTORY.clear(); }

  // The current entry's text with its placeholders filled.
  std::string filled_text();

  // ---- Fields ----------------------------------------------------------------------
  std::string DEFAULTCATEGORY;
  std::vector<ErrorEntry> ERRORS;
  ErrorLog* ERRORLOG = nullptr;
  std::string FIELDNAME;
  std::string FILENAME;
  std::vector<HistoryEntry> HISTORY;  // oldest first
  std::string MESSAGETEXT;
  std::vector<ProcedureNameEntry> PROCNAMES;
  std::string SAVEERROR;
  long SAVEERRORCODE = 0;
  std::string SAVEFILEERROR;
  std::string SAVEFILEERRORCODE;
  std::uint8_t SILENT = 0;
  std::unique_ptr<StandardErrorLog> STDERRORLOG;
  std::uint8_t LOGERRORS = 0;
  long HISTORYTHRESHOLD = 0;  // 0 none, > 0 keep at most this many, < 0 keep all
  long HISTORYVIEWLEVEL = level::kFatal;
  std::uint8_t HISTORYRESETONVIEW = 0;

  static constexpr std::size_t kMaxName = 254;
  static constexpr std::size_t kMaxMessage = 1999;
  static constexpr std::size_t kMaxHistoryText = 1024;

 private:
  // Makes the last entry with the id current; an unknown id gets an empty
  // notify entry.
  void find_entry(int id);
  const ErrorEntry& current() const;
  void write_log(std::string_view text);

  bool history_created_ = false;
  int current_ = -1;  // index into ERRORS, -1: the missing entry
  ErrorEntry missing_;
  HistoryEntry history_record_;
};

}  // namespace norvane::framework
