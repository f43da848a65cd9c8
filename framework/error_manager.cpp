/*
 * Looks up numbered messages, fills their placeholders and presents them by level. raise saves the
 * driver's error state, take_error makes an entry current and picks the handler of its level, and
 * show_message logs, records and displays the text. That order matters, because filled_text reads
 * the saved state and the current entry. Message tables are stacked in ERRORS, where the last
 * entry with an id wins. The virtual handlers let a derived manager change one level or the
 * presentation alone.
 */
#include "framework/error_manager.h"

#include <algorithm>
#include <cctype>

#include "drivers/error_state.h"
#include "framework/errors_window.h"
#include "framework/packed_table.h"
#include "platform/text_rules.h"
#include "ui/runtime.h"
#include "text/dates.h"
#include "text/pictures.h"

namespace norvane::framework {
namespace {

constexpr std::string_view kFatalSuffix = "  Press OK to end this application";

// A name or saved text as its CSTRING(255) field keeps it.
std::string AsField(std::string_view text) { return std::string(platform::TrimRight(text).substr(0, ErrorManager::kMaxName)); }

// Returns npos when nothing matches; from must not exceed the text's length. The casts are needed
// because tolower is undefined for negative char values.
size_t FindNoCase(const std::string& text, std::string_view what, size_t from) {
  auto found = std::search(text.begin() + static_cast<long>(from), text.end(), what.begin(), what.end(),
                           [](char a, char b) {
                             return std::tolower(static_cast<unsigned char>(a)) ==
                                    std::tolower(static_cast<unsigned char>(b));
                           });
  return found == text.end() ? std::string::npos : static_cast<size_t>(found - text.begin());
}

// Replaces every occurrence of the placeholder; inserted text is not searched again.
void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  // Going on after the inserted value also keeps a value that holds its own placeholder from
  // looping forever.
  for (size_t at = FindNoCase(text, placeholder, 0); at != std::string::npos;
       at = FindNoCase(text, placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

std::string Formatted(const char* picture, int value) {
  return views::FormatValue(views::CompilePicture(picture), std::to_string(value));
}

}  // namespace

// ---- Life ------------------------------------------------------------------------

void ErrorManager::init() {
  STDERRORLOG = std::make_unique<StandardErrorLog>();
  DEFAULTCATEGORY = "APX";
  HISTORYTHRESHOLD = 0;
  HISTORYVIEWLEVEL = level::kFatal;
  HISTORYRESETONVIEW = 0;
  SILENT = 0;
  LOGERRORS = 0;
  init_with_log(*STDERRORLOG);
}

// Starts with the built-in messages alone: tables added earlier are dropped and must be added
// again. The log is not owned and must outlive its use here.
void ErrorManager::init_with_log(ErrorLog& log) {
  ERRORLOG = &log;
  ERRORS.clear();
  current_ = -1;
  add_errors(BuiltInMessageTable());
  PROCNAMES.clear();
}

void ErrorManager::kill() {
  ERRORS.clear();
  current_ = -1;
  HISTORY.clear();
  PROCNAMES.clear();
  // The comparison has to come before the reset, or ERRORLOG would point to a destroyed log. A log
  // supplied by the caller is left in place.
  if (ERRORLOG == STDERRORLOG.get()) ERRORLOG = nullptr;
  STDERRORLOG.reset();  // closes its file if it is still open
}

// Stops at the first incomplete entry and keeps those read before it. Titles and messages are
// views into the table, not copies. Appending lets a later table replace a built-in message, as
// find_entry searches from the end.
void ErrorManager::add_errors(std::string_view table) {
  PackedReader reader(table);
  unsigned count = 0;
  if (!reader.word(count)) return;
  for (unsigned i = 0; i < count; ++i) {
    ErrorEntry entry;
    unsigned id = 0, fatality = 0;
    if (!reader.word(id) || !reader.byte(fatality) || !reader.text(entry.TITLE) || !reader.text(entry.MESSAGE))
      return;
    entry.ID = static_cast<std::uint16_t>(id);
    entry.FATALITY = static_cast<std::uint8_t>(fatality);
    ERRORS.push_back(entry);
  }
}

// ---- Entries -----------------------------------------------------------------------

void ErrorManager::find_entry(int id) {
  for (int i = static_cast<int>(ERRORS.size()) - 1; i >= 0; --i) {
    if (ERRORS[i].ID == id) {
      current_ = i;
      return;
    }
  }
  current_ = -1;
  // The empty entry has level kNotify, so raising an unknown id shows an empty notice and does not
  // end the program.
  missing_ = ErrorEntry{};
  missing_.ID = static_cast<std::uint16_t>(id);
}

const ErrorEntry& ErrorManager::current() const { return current_ < 0 ? missing_ : ERRORS[current_]; }

// Id -1 sets the default category. Otherwise only the last entry with the id changes, the same one
// find_entry picks, and an unknown id is ignored.
void ErrorManager::set_category(int id, std::string_view category) {
  if (id == -1) {
    DEFAULTCATEGORY = std::string(category);
    return;
  }
  for (auto entry = ERRORS.rbegin(); entry != ERRORS.rend(); ++entry) {
    if (entry->ID != id) continue;
    entry->CATEGORY = std::string(category);
    return;
  }
}

std::string ErrorManager::category_of(int id) const {
  if (id != -1) {
    for (auto entry = ERRORS.rbegin(); entry != ERRORS.rend(); ++entry)
      if (entry->ID == id) return entry->CATEGORY.empty() ? DEFAULTCATEGORY : entry->CATEGORY;
  }
  return DEFAULTCATEGORY;
}

// ---- Saved state and names ------------------------------------------------------------

void ErrorManager::save_error_state() {
  const drivers::ErrorState& error = drivers::CurrentError();
  SAVEERRORCODE = error.code;
  SAVEERROR = AsField(error.text);
  SAVEFILEERRORCODE = AsField(error.file_error_code);
  SAVEFILEERROR = AsField(error.file_error);
}

void ErrorManager::set_file_name(std::string_view name) { FILENAME = AsField(name); }
void ErrorManager::set_field_name(std::string_view name) { FIELDNAME = AsField(name); }

// Names form one stack per thread inside a shared vector; clear_procedure_name takes off the
// calling thread's latest.
void ErrorManager::set_procedure_name(std::string_view name) {
  PROCNAMES.push_back(ProcedureNameEntry{ui::ThreadNumber(), std::string(platform::TrimRight(name))});
}

void ErrorManager::clear_procedure_name() {
  long thread = ui::ThreadNumber();
  for (auto entry = PROCNAMES.rbegin(); entry != PROCNAMES.rend(); ++entry) {
    if (entry->THREAD != thread) continue;
    // A reverse iterator's base is one element further on, so stepping once more gives the element
    // itself.
    PROCNAMES.erase(std::next(entry).base());
    return;
  }
}

std::string ErrorManager::procedure_name() const {
  long thread = ui::ThreadNumber();
  for (auto entry = PROCNAMES.rbegin(); entry != PROCNAMES.rend(); ++entry)
    if (entry->THREAD == thread) return entry->NAME;
  return {};
}

// ---- Raising ----------------------------------------------------------------------------

int ErrorManager::raise(int id) {
  save_error_state();
  return take_error(id);
}

// The text must be set before raise, as it fills %Message. It stays for later messages until it is
// replaced.
int ErrorManager::raise_with_text(int id, std::string_view text) {
  MESSAGETEXT = std::string(text.substr(0, kMaxName));
  return raise(id);
}

int ErrorManager::take_error(int id) {
  find_entry(id);
  switch (current().FATALITY) {
    case level::kBenign: return take_benign();
    case level::kUser:
    case level::kCancel: return take_user();
    case level::kProgram: return take_program();
    case level::kFatal: return take_fatal();
    // The caller gets kNotify whatever an override of take_notify answers.
    case level::kNotify: take_notify(); return level::kNotify;
    default: return take_other();
  }
}

// Goes straight to message_box, so questions are neither logged nor kept in the history. The error
// state is not refreshed either: placeholders show the last one saved.
int ErrorManager::ask(int id, int buttons, int default_button) {
  if (SILENT) return default_button;
  find_entry(id);
  return message_box(filled_text(), current().TITLE, ui::BoxIcon::kQuestion, buttons, default_button, 0);
}

std::string ErrorManager::filled_text() {
  const ErrorEntry& entry = current();
  std::string text(entry.MESSAGE.substr(0, kMaxMessage));
  // Code 90 takes its text from the file error pair. For other codes it is the plain error, so
  // text "Access Denied" with code 5 gives "Access Denied (5)".
  std::string error_text = SAVEERRORCODE == 90 ? SAVEFILEERROR + " (" + SAVEFILEERRORCODE + ")"
                                               : SAVEERROR + " (" + std::to_string(SAVEERRORCODE) + ")";
  // Longer names must come before the shorter ones they begin with. Were %File replaced first with
  // the name Orders, %FileErrorCode would turn into "OrdersErrorCode".
  ReplaceAll(text, "%FileErrorCode", SAVEFILEERRORCODE);
  ReplaceAll(text, "%FileError", SAVEFILEERROR);
  ReplaceAll(text, "%File", FILENAME);
  ReplaceAll(text, "%ErrorCode", std::to_string(SAVEERRORCODE));
  ReplaceAll(text, "%ErrorText", error_text);
  ReplaceAll(text, "%Error", SAVEERROR);
  ReplaceAll(text, "%Message", MESSAGETEXT);
  ReplaceAll(text, "%Field", FIELDNAME);
  ReplaceAll(text, "%Procedure", procedure_name());
  ReplaceAll(text, "%Category", entry.CATEGORY);
  // %Previous stands for the message that the current entry replaced, the nearest earlier one with
  // the same id. Without one it becomes empty.
  if (FindNoCase(text, "%Previous", 0) != std::string::npos) {
    std::string_view previous;
    for (int i = current_ - 1; i >= 0; --i) {
      if (ERRORS[i].ID != entry.ID) continue;
      previous = ERRORS[i].MESSAGE;
      break;
    }
    ReplaceAll(text, "%Previous", previous);
  }
  return text.substr(0, kMaxMessage);
}

// ---- Levels ----------------------------------------------------------------------------------

int ErrorManager::take_benign() { return level::kBenign; }

int ErrorManager::take_notify() {
  show_message(filled_text(), current().TITLE, ui::BoxIcon::kExclamation, ui::button::kOk, ui::button::kOk, 0);
  return level::kNotify;
}

// Yes lets the caller go on with kBenign, and No answers kCancel. Yes is the default, so a silent
// manager goes on too.
int ErrorManager::take_user() {
  int answer = show_message(filled_text(), current().TITLE, ui::BoxIcon::kQuestion,
                            ui::button::kYes | ui::button::kNo, ui::button::kYes, 0);
  return answer == ui::button::kYes ? level::kBenign : level::kCancel;
}

int ErrorManager::take_fatal() {
  std::string title(current().TITLE);
  show_message(filled_text() + std::string(kFatalSuffix), title, ui::BoxIcon::kExclamation, ui::button::kOk,
               ui::button::kOk, 0);
  // No value is returned after this, so the function depends on Halt not coming back.
  ui::Halt(0, title);
}

// Program errors and unknown levels both end up in take_fatal, so an override there covers them as
// well.
int ErrorManager::take_program() { return take_fatal(); }
int ErrorManager::take_other() { return take_program(); }

// ---- Presenting ----------------------------------------------------------------------------------

int ErrorManager::show_message(std::string_view text, std::string_view title, ui::BoxIcon icon, int buttons,
                               int default_button, int style) {
  // Logging and history come before the SILENT test, so a silent manager still records what it
  // does not show.
  if (LOGERRORS) write_log(text);
  if (HISTORYTHRESHOLD != 0) {
    // Room is made before the new entry is added. With a threshold of 3 and three entries, the
    // oldest goes and the history is back at 3. A negative threshold skips the trimming.
    if (HISTORYTHRESHOLD > 0)
      while (!HISTORY.empty() && static_cast<long>(HISTORY.size()) >= HISTORYTHRESHOLD) HISTORY.erase(HISTORY.begin());
    history_record_.TXT = std::string(text.substr(0, kMaxHistoryText));
    history_record_.ID = static_cast<std::int16_t>(current().ID);
    history_record_.CATEGORY = category_of(current().ID);
    add_history();
  }
  if (SILENT) return default_button;
  if (HISTORYTHRESHOLD == 0) return message_box(text, title, icon, buttons, default_button, style);
  // With a history, a message only appears when its level equals HISTORYVIEWLEVEL, and the window
  // then shows all that was collected. Others answer the default button unseen, so take_user goes
  // on as if Yes had been pressed.
  if (current().FATALITY != HISTORYVIEWLEVEL) return default_button;
  int pressed = show_errors_window(title, ui::BoxIcon::kNone, buttons, default_button);
  // Cleared only after the window has closed, since the window runs over these entries.
  if (HISTORYRESETONVIEW) reset_history();
  return pressed;
}

int ErrorManager::message_box(std::string_view text, std::string_view title, ui::BoxIcon icon, int buttons,
                              int default_button, int style) {
  return ui::MessageBox(text, title, icon, buttons, default_button, style);
}

void ErrorManager::add_history() { HISTORY.push_back(history_record_); }

int ErrorManager::show_errors_window(std::string_view caption, ui::BoxIcon icon, int buttons, int default_button) {
  return RunErrorsWindow(*this, caption, icon, buttons, default_button);
}

int ErrorManager::view_history() {
  return show_errors_window("Errors History", ui::BoxIcon::kNone, ui::button::kOk | ui::button::kHelp,
                            ui::button::kOk);
}

// Failures of the log are ignored: the message is presented all the same.
void ErrorManager::write_log(std::string_view text) {
  if (!ERRORLOG || ERRORLOG->open(false) != 0) return;
  // Gives date, "@", time, " --> " and then the message.
  std::string line = Formatted("@D17", views::Today()) + "@" + Formatted("@T8", views::Clock()) + " --> ";
  line.append(text);
  ERRORLOG->take(line);
  // Matches the open above, so the file does not stay open between messages unless another user
  // holds it.
  ERRORLOG->close(false);
}

}  // namespace norvane::framework
